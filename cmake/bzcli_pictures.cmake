# The picture libraries of the command-line reader: libpng, libjpeg-turbo,
# giflib, libtiff and libwebp (Debian: libpng-dev, libjpeg62-turbo-dev,
# libgif-dev, libtiff-dev, libwebp-dev). A library that is missing leaves its format out; the
# reader says so when it meets such a file. On Windows the Windows Imaging
# Component reads those formats.
#
#   bzcli_use_picture_libraries(TARGET)   links them (and iconv) and sets BZCLI_HAVE_*
#   BZCLI_PICTURE_FORMATS_MISSING         the formats left out, for messages
# Included by every directory that links them: imported targets are seen
# only in the directory that found them and below.
set(BZCLI_PICTURE_FORMATS_MISSING "")
if(WIN32)
  set(BZCLI_PICTURE_DEFINITIONS BZCLI_HAVE_PNG BZCLI_HAVE_JPEG BZCLI_HAVE_GIF BZCLI_HAVE_TIFF)
  set(BZCLI_PICTURE_LIBRARIES windowscodecs ole32 oleaut32 uuid)
  set(BZCLI_PICTURE_INCLUDE_DIRS "")
else()
  set(BZCLI_PICTURE_DEFINITIONS "")
  set(BZCLI_PICTURE_LIBRARIES "")
  set(BZCLI_PICTURE_INCLUDE_DIRS "")
  find_package(PNG QUIET)
  find_package(JPEG QUIET)
  find_package(GIF QUIET)
  find_package(TIFF QUIET)
  foreach(format PNG JPEG GIF TIFF)
    if(${format}_FOUND)
      list(APPEND BZCLI_PICTURE_DEFINITIONS BZCLI_HAVE_${format})
      list(APPEND BZCLI_PICTURE_LIBRARIES ${format}::${format})
    else()
      list(APPEND BZCLI_PICTURE_FORMATS_MISSING ${format})
    endif()
  endforeach()
  # libwebp has no CMake module of CMake's own: its header and library.
  find_path(BZCLI_WEBP_INCLUDE_DIR webp/decode.h)
  find_library(BZCLI_WEBP_LIBRARY webp)
  if(BZCLI_WEBP_INCLUDE_DIR AND BZCLI_WEBP_LIBRARY)
    list(APPEND BZCLI_PICTURE_DEFINITIONS BZCLI_HAVE_WEBP)
    list(APPEND BZCLI_PICTURE_LIBRARIES ${BZCLI_WEBP_LIBRARY})
    set(BZCLI_PICTURE_INCLUDE_DIRS ${BZCLI_WEBP_INCLUDE_DIR})
  else()
    list(APPEND BZCLI_PICTURE_FORMATS_MISSING WEBP)
  endif()
  # The payloads' text is converted from the sets their ECI designators
  # name through iconv: glibc's own, or a libiconv where the C library has
  # none. On Windows through the Windows API instead.
  find_package(Iconv REQUIRED)
  if(TARGET Iconv::Iconv)
    list(APPEND BZCLI_PICTURE_LIBRARIES Iconv::Iconv)
  endif()
endif()

function(bzcli_use_picture_libraries target)
  target_compile_definitions(${target} PRIVATE ${BZCLI_PICTURE_DEFINITIONS})
  target_include_directories(${target} PRIVATE ${BZCLI_PICTURE_INCLUDE_DIRS})
  target_link_libraries(${target} PRIVATE ${BZCLI_PICTURE_LIBRARIES})
endfunction()

# The tool's picture input (the format readers, the loader-first BMP path
# and the result codes' words), which the Python module and the
# benchmarks compile in as well, so that every interface reads a file the
# same way. Each source compiles to nothing where it does not apply
# (the libraries' readers on Windows, the Windows ones elsewhere).
set(BZCLI_PICTURE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/picture_input.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/byte_source.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/grey_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/file_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/result_codes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/read_bmp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/read_pnm.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/read_png.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/read_jpeg.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/read_gif.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/read_tiff.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/read_webp.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/read_wic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/file_names_win.cpp)
# The payloads' text as JSON "text" gives it, which the Python module
# compiles in too, so that both say the same.
set(BZCLI_TEXT_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/payload_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/charset_iconv.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/charset_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../tools/cli/utf8.cpp)
