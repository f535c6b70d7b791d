# Installs the package as README tells a user to, into a fresh virtual
# environment, and reads a picture with it there:
#   <interpreter> -m venv --system-site-packages VENV
#   VENV/bin/python -m pip install --no-build-isolation .
# from a copy of the source tree (pip builds inside the tree it is given;
# the copy keeps the real one clean), then imports bzdecode from VENV alone
# (another folder as the working one, no PYTHONPATH, no user site) and
# reads a bundled sample.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DPYTHON=... -P install_into_venv.cmake
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR}/tree ${WORK_DIR}/elsewhere)
foreach(part CMakeLists.txt setup.py pyproject.toml LICENSE README.md)
  file(COPY ${SOURCE_DIR}/${part} DESTINATION ${WORK_DIR}/tree)
endforeach()
foreach(part cmake include src python tools)
  file(COPY ${SOURCE_DIR}/${part} DESTINATION ${WORK_DIR}/tree PATTERN __pycache__ EXCLUDE)
endforeach()

function(run what)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=PYTHONPATH --unset=PYTHONHOME PYTHONNOUSERSITE=1
                          PIP_NO_INPUT=1 PIP_DISABLE_PIP_VERSION_CHECK=1 ${ARGN}
                  WORKING_DIRECTORY ${WORK_DIR}/elsewhere
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed (${rc}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

# The build inside pip runs beside the other tests: two jobs unless told.
if(NOT DEFINED ENV{CMAKE_BUILD_PARALLEL_LEVEL})
  set(ENV{CMAKE_BUILD_PARALLEL_LEVEL} 2)
endif()
set(venv ${WORK_DIR}/venv)
if(WIN32)
  set(venv_python ${venv}/Scripts/python.exe)
else()
  set(venv_python ${venv}/bin/python)
endif()
run("${PYTHON} -m venv --system-site-packages" ${PYTHON} -m venv --system-site-packages ${venv})
# --no-index: the machines reach no package index, and the package needs
# nothing that the system's site folder lacks.
run("pip install --no-build-isolation" ${venv_python} -m pip install --no-build-isolation --no-index
    ${WORK_DIR}/tree)
run("reading a sample in the virtual environment" ${venv_python} -c
    "import os, sys, bzdecode; here = os.path.realpath(bzdecode.__file__); venv = os.path.realpath(sys.argv[1]); assert here.startswith(venv + os.sep), here; symbols = bzdecode.read(sys.argv[2]); assert len(symbols) == 1, symbols; expected = open(sys.argv[3], 'rb').read(); assert symbols[0].payload == expected, (symbols[0].payload, expected); print(bzdecode.__version__, here)"
    ${venv} ${SOURCE_DIR}/samples/text.bmp ${SOURCE_DIR}/samples/text.expected)
message(STATUS "read in the virtual environment: ${out}")
