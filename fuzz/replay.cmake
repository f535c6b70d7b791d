# Every fuzz target's code built as a plain program (replay_main.cpp in
# place of libFuzzer) and run as the CTest fuzz_regressions_NAME on the
# inputs that once made it fail (fuzz/regressions/NAME/, read when the test
# runs), so that the plain and the sanitizer builds of the tests keep those
# faults fixed. The file readers' targets also take the bundled samples.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
file(GLOB bzfuzz_samples "${PROJECT_SOURCE_DIR}/samples/*.bmp")
foreach(name IN LISTS BZFUZZ_TARGETS)
  add_executable(bzdecode_fuzz_replay_${name} ${BZFUZZ_DIR}/replay_main.cpp)
  bzfuzz_add_target_code(bzdecode_fuzz_replay_${name} ${name})
  set(bzfuzz_inputs ${BZFUZZ_DIR}/regressions/${name})
  if(name STREQUAL "loader" OR name STREQUAL "picture_input")
    list(APPEND bzfuzz_inputs ${bzfuzz_samples})
  endif()
  add_test(NAME fuzz_regressions_${name} COMMAND bzdecode_fuzz_replay_${name} ${bzfuzz_inputs})
endforeach()
