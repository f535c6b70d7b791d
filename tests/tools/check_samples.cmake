# Runs the reader on every samples/*.bmp and compares its raw output with
# the sample's .expected file, byte for byte, followed by the line feed
# that ends every record of the raw output.
# cmake -DREADER=... [-DEMULATOR=...] -DSAMPLES_DIR=... -DWORK_DIR=... -P check_samples.cmake
# EMULATOR runs a cross-built reader (Wine for a Windows build).
file(GLOB pictures "${SAMPLES_DIR}/*.bmp")
if(NOT pictures)
  message(FATAL_ERROR "no sample pictures in ${SAMPLES_DIR}")
endif()
file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures 0)
foreach(picture IN LISTS pictures)
  get_filename_component(name "${picture}" NAME_WE)
  set(expected "${SAMPLES_DIR}/${name}.expected")
  set(actual "${WORK_DIR}/${name}.out")
  if(NOT EXISTS "${expected}")
    message(SEND_ERROR "${name}.bmp has no ${name}.expected")
    math(EXPR failures "${failures} + 1")
    continue()
  endif()
  # OUTPUT_FILE keeps the bytes exact (zero bytes included).
  execute_process(COMMAND ${EMULATOR} "${READER}" "${picture}"
    OUTPUT_FILE "${actual}" ERROR_VARIABLE errors RESULT_VARIABLE status)
  file(READ "${actual}" actual_hex HEX)
  file(READ "${expected}" expected_hex HEX)
  if(NOT status EQUAL 0 OR NOT actual_hex STREQUAL "${expected_hex}0a")
    message(SEND_ERROR "${name}.bmp: exit status ${status}, output "
      "${actual} differs from ${name}.expected ${errors}")
    math(EXPR failures "${failures} + 1")
  else()
    message(STATUS "${name}.bmp: decoded as expected")
  endif()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} sample(s) did not decode to their expected bytes")
endif()
