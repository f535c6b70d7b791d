// The tool's format readers. Each takes a whole file held in memory and
// fills a GreyImage by the rule of grey_image.h, or returns a code of the
// library's table (see result_codes.h) with *detail saying what is wrong:
// BzErrFileRead for a file that stops early, BzErrBadHeader for one that
// is damaged or of a kind the reader does not take, BzErrImageSize and
// BzErrMemory as their names say. No reader reads outside [bytes, bytes +
// size), prints, or keeps anything between calls; calls on different
// files may run on different threads at once.
#ifndef BZDECODE_TOOLS_CLI_PICTURE_READERS_H
#define BZDECODE_TOOLS_CLI_PICTURE_READERS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "grey_image.h"

namespace bzcli {

using PictureReader = int (*)(const uint8_t* bytes, size_t size, GreyImage* image,
                              std::string* detail);

// BMP of 1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed, run-length
// encoded (RLE4, RLE8) or with bit fields, bottom-up or top-down, with any
// of the usual information headers (12, 40, 52, 56, 108 or 124 bytes).
int ReadBmp(const uint8_t* bytes, size_t size, GreyImage* image, std::string* detail);

// Netpbm pictures P1 to P6 (PBM, PGM, PPM, plain and binary), maxval up to
// 65535.
int ReadPnm(const uint8_t* bytes, size_t size, GreyImage* image, std::string* detail);

// The readers that libraries do: libpng, libjpeg-turbo, giflib and
// libtiff elsewhere, the Windows Imaging Component on Windows. A build
// without one of those libraries has no such function; BZCLI_HAVE_PNG,
// BZCLI_HAVE_JPEG, BZCLI_HAVE_GIF and BZCLI_HAVE_TIFF tell which it has.
int ReadPng(const uint8_t* bytes, size_t size, GreyImage* image, std::string* detail);   // 1 to 16 bits, grey, colour, palette, alpha
int ReadJpeg(const uint8_t* bytes, size_t size, GreyImage* image, std::string* detail);  // grey, colour, CMYK, inverted CMYK
int ReadGif(const uint8_t* bytes, size_t size, GreyImage* image, std::string* detail);   // the first frame
int ReadTiff(const uint8_t* bytes, size_t size, GreyImage* image, std::string* detail);  // the first page

}  // namespace bzcli

#endif
