# The fuzz targets and what each one's entry file needs beyond the two
# libraries, shared by the libFuzzer build (fuzz/CMakeLists.txt) and the
# plain replay of fuzz/regressions/ in the test build (fuzz/replay.cmake),
# so that both compile exactly the same target code.
set(BZFUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(BZFUZZ_TARGETS loader decode codewords display engine rotation engine_symbol picture_input)
find_library(BZFUZZ_ZINT zint REQUIRED)
find_path(BZFUZZ_ZINT_INCLUDE zint.h REQUIRED)
include(${PROJECT_SOURCE_DIR}/cmake/bzcli_pictures.cmake)
file(GLOB BZFUZZ_CLI_SOURCES "${PROJECT_SOURCE_DIR}/tools/cli/*.cpp")
list(REMOVE_ITEM BZFUZZ_CLI_SOURCES "${PROJECT_SOURCE_DIR}/tools/cli/main.cpp")

# Makes executable (with its own main or libFuzzer's) run fuzz target name.
function(bzfuzz_add_target_code executable name)
  target_sources(${executable} PRIVATE ${BZFUZZ_DIR}/${name}_fuzz.cpp)
  bzdecode_warnings(${executable})
  target_include_directories(${executable} PRIVATE ${BZFUZZ_DIR})
  target_link_libraries(${executable} PRIVATE bzreader_testable bzdecode_testable)
  if(name STREQUAL "codewords")
    # Valid sequences from our own encoder, to be damaged.
    target_sources(${executable} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/symbol_builder.cpp)
    target_include_directories(${executable} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  elseif(name STREQUAL "engine_symbol")
    target_sources(${executable} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/zint_render.cpp
                   ${PROJECT_SOURCE_DIR}/tests/support/grey_picture.cpp)
    target_include_directories(${executable} PRIVATE ${PROJECT_SOURCE_DIR}/tests
                               ${BZFUZZ_ZINT_INCLUDE})
    target_link_libraries(${executable} PRIVATE ${BZFUZZ_ZINT})
  elseif(name STREQUAL "picture_input")
    # The reader tool's own sources but main.
    if(BZCLI_PICTURE_FORMATS_MISSING)
      message(FATAL_ERROR "the picture input target needs every picture library; missing: "
                          "${BZCLI_PICTURE_FORMATS_MISSING}")
    endif()
    target_sources(${executable} PRIVATE ${BZFUZZ_CLI_SOURCES})
    target_include_directories(${executable} PRIVATE ${PROJECT_SOURCE_DIR}/tools/cli)
    bzcli_use_picture_libraries(${executable})
  endif()
endfunction()
