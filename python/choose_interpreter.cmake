# bz_choose_python_interpreter(): sets Python3_EXECUTABLE, unless the user
# named one, to the first candidate interpreter that has what the module
# needs: Python's headers (Python.h), numpy (which the module's arrays
# are) and, when the tests are built (BZDECODE_TESTS_ENABLED), the
# packages the module's tests import. The
# candidates are every python3 on PATH in order, then /usr/bin/python3.
# Says which it chose and what the ones passed over lack; with none that
# has everything it leaves the choice to find_package (the first on PATH),
# whose lacks the later checks name.
set(BZ_PYTHON_TEST_MODULES numpy PIL pytest dask distributed)

function(bz_choose_python_interpreter)
  if(Python3_EXECUTABLE)
    message(STATUS "Python module: the interpreter named, ${Python3_EXECUTABLE}")
    return()
  endif()
  set(modules numpy)
  set(wanted "Python's headers and numpy")
  if(BZDECODE_TESTS_ENABLED AND NOT BZDECODE_SANITIZE AND NOT BZDECODE_TSAN)
    set(modules ${BZ_PYTHON_TEST_MODULES})
    string(REPLACE ";" " " names "${modules}")
    set(wanted "Python's headers and ${names}")
  endif()
  set(candidates "")
  if(WIN32)
    set(path_entries "$ENV{PATH}")
  else()
    string(REPLACE ":" ";" path_entries "$ENV{PATH}")
  endif()
  foreach(entry IN LISTS path_entries)
    foreach(name python3 python3.exe)
      if(entry AND EXISTS "${entry}/${name}" AND NOT IS_DIRECTORY "${entry}/${name}")
        list(APPEND candidates "${entry}/${name}")
      endif()
    endforeach()
  endforeach()
  if(EXISTS /usr/bin/python3)
    list(APPEND candidates /usr/bin/python3)
  endif()
  # One interpreter may be on PATH under several names (/bin is /usr/bin).
  set(seen "")
  set(passed_over "")
  foreach(candidate IN LISTS candidates)
    get_filename_component(real "${candidate}" REALPATH)
    if(real IN_LIST seen AND NOT candidate MATCHES "shims")
      continue()
    endif()
    list(APPEND seen "${real}")
    execute_process(
      COMMAND "${candidate}" -c
        "import importlib.util, os, sys, sysconfig; h = os.path.join(sysconfig.get_paths()['include'], 'Python.h'); lacks = ([] if os.path.exists(h) else ['headers']) + [m for m in sys.argv[1:] if importlib.util.find_spec(m) is None]; print(' '.join(lacks))"
        ${modules}
      OUTPUT_VARIABLE lacks OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      list(APPEND passed_over "${candidate} does not run")
    elseif(lacks)
      list(APPEND passed_over "${candidate} lacks ${lacks}")
    else()
      set(Python3_EXECUTABLE "${candidate}" CACHE FILEPATH "The Python interpreter the module is built for" FORCE)
      set(Python3_EXECUTABLE "${candidate}" PARENT_SCOPE)
      if(passed_over)
        string(REPLACE ";" "; " passed_over "${passed_over}")
        message(STATUS "Python module: chose ${candidate}, the first interpreter with ${wanted} "
                       "(passed over: ${passed_over}); -DPython3_EXECUTABLE=... names another")
      else()
        message(STATUS "Python module: chose ${candidate}, the first python3 on PATH "
                       "(-DPython3_EXECUTABLE=... names another)")
      endif()
      return()
    endif()
  endforeach()
  if(passed_over)
    string(REPLACE ";" "; " passed_over "${passed_over}")
    message(STATUS "Python module: no interpreter has ${wanted} (${passed_over})")
  endif()
endfunction()
