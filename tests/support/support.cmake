# The tests' support code, included from the top level so that the
# benchmarks can draw their pictures with it when the tests are off; none
# of it needs GoogleTest.
#
# bzdecode_scene_support: pictures of symbols that libzint encodes (grey
# pictures, renders, seeded scenes); it links nothing of this project, so a
# benchmark can measure the shipped library beside it.
# bzdecode_test_support: that, plus the helpers that reach into the
# decoder's internals, on the test build of the libraries.

# libzint, an encoder independent of ours, renders the symbols of the
# end-to-end tests. Debian has no Windows build of it, so the Windows test
# build leaves out the test files that use it; they run natively.
if(WIN32)
  set(BZDECODE_TESTS_WITH_ZINT OFF)
else()
  set(BZDECODE_TESTS_WITH_ZINT ON)
  find_library(ZINT_LIBRARY zint REQUIRED)
  find_path(ZINT_INCLUDE_DIR zint.h REQUIRED)
  # libjpeg-turbo (Debian's libjpeg62-turbo-dev) stores the photo-like
  # scenes as JPEG and reads them back; natively only, like libzint.
  find_library(BZDECODE_JPEG_LIBRARY jpeg REQUIRED)
  find_path(BZDECODE_JPEG_INCLUDE_DIR jpeglib.h REQUIRED)
endif()

set(BZDECODE_SCENE_SUPPORT_SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/grey_picture.cpp ${CMAKE_CURRENT_LIST_DIR}/scene_render.cpp
    ${CMAKE_CURRENT_LIST_DIR}/scene_family.cpp ${CMAKE_CURRENT_LIST_DIR}/guard_patterns.cpp)
# What calls libzint itself: in the scene support where libzint is found,
# in neither library elsewhere.
set(BZDECODE_ZINT_ONLY_SOURCES ${CMAKE_CURRENT_LIST_DIR}/zint_render.cpp
    ${CMAKE_CURRENT_LIST_DIR}/micro_symbols.cpp ${CMAKE_CURRENT_LIST_DIR}/tight_render.cpp)
if(BZDECODE_TESTS_WITH_ZINT)
  list(APPEND BZDECODE_SCENE_SUPPORT_SOURCES ${BZDECODE_ZINT_ONLY_SOURCES})
endif()
add_library(bzdecode_scene_support STATIC ${BZDECODE_SCENE_SUPPORT_SOURCES})
bzdecode_warnings(bzdecode_scene_support)
target_include_directories(bzdecode_scene_support PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
if(BZDECODE_TESTS_WITH_ZINT)
  target_include_directories(bzdecode_scene_support PUBLIC ${ZINT_INCLUDE_DIR})
  target_link_libraries(bzdecode_scene_support PUBLIC ${ZINT_LIBRARY})
  target_include_directories(bzdecode_scene_support PRIVATE ${BZDECODE_JPEG_INCLUDE_DIR})
  target_link_libraries(bzdecode_scene_support PUBLIC ${BZDECODE_JPEG_LIBRARY})
endif()

file(GLOB BZDECODE_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/*.cpp")
list(REMOVE_ITEM BZDECODE_TEST_SUPPORT_SOURCES ${BZDECODE_ZINT_ONLY_SOURCES}
     ${BZDECODE_SCENE_SUPPORT_SOURCES})
add_library(bzdecode_test_support STATIC ${BZDECODE_TEST_SUPPORT_SOURCES})
bzdecode_warnings(bzdecode_test_support)
target_link_libraries(bzdecode_test_support PUBLIC bzdecode_scene_support bzreader_testable
                      bzdecode_testable)
