# Installs the build into a fresh prefix, then runs the Python module's
# pytest suite against the package found there (and nowhere else): the
# tests run from the work folder, with PYTHONPATH naming the installed
# package folder alone.
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
set(config_args "")
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_args}
                OUTPUT_QUIET RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install into ${prefix} failed")
endif()
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env
          PYTHONPATH=${prefix}/${PACKAGE_DIR}
          PYTHONDONTWRITEBYTECODE=1
          BZDECODE_TEST_PREFIX=${prefix}
          BZDECODE_TEST_SOURCE_DIR=${SOURCE_DIR}
          BZDECODE_ZINT_PICTURE=${ZINT_PICTURE}
          BZDECODE_RENDER_SET=${RENDER_SET}
          BZDECODE_ORDINAL_HOST=${ORDINAL_HOST}
          ${PYTHON} -m pytest -p no:cacheprovider -q ${TESTS_DIR}
  WORKING_DIRECTORY ${WORK_DIR}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pytest failed (exit status ${rc})")
endif()
