# Fails if the engine's libraries hold any of the five functions' shell:
# no member of the static library is built from the shell's sources (the
# exports, the record, the loader, the display, GDI), and, given a DLL,
# it imports no GDI32.
# cmake -DARCHIVE=libbzreader.a -DAR=ar "-DSHELL_SOURCES=a.cpp;b.cpp"
#       [-DDLL=BzReader.dll -DOBJDUMP=objdump] -P check_engine_library.cmake
execute_process(COMMAND ${AR} t ${ARCHIVE} OUTPUT_VARIABLE members RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR members STREQUAL "")
  message(FATAL_ERROR "${AR} t ${ARCHIVE} failed")
endif()
string(REPLACE "\n" ";" members "${members}")
foreach(source IN LISTS SHELL_SOURCES)
  get_filename_component(name ${source} NAME)
  foreach(member IN LISTS members)
    if(member MATCHES "^${name}\\.o(bj)?$")
      message(FATAL_ERROR "${ARCHIVE} holds ${member}, an object of the five functions' shell")
    endif()
  endforeach()
endforeach()
if(DLL)
  execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "objdump failed on ${DLL}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  string(TOUPPER "${imports}" upper)
  if(upper MATCHES "GDI32")
    message(FATAL_ERROR "${DLL} imports GDI32: ${imports}")
  endif()
  message(STATUS "${DLL} imports: ${imports}")
endif()
list(LENGTH members count)
message(STATUS "${ARCHIVE}: ${count} members, none of the shell's")
