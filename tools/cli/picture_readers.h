// The tool's format readers. Each takes a file's bytes from its start (a
// ByteSource, which it may read in any order) and fills a GreyImage by the
// rule of grey_image.h, or returns a code of the library's table (see
// result_codes.h) with *detail saying what is wrong: BzErrFileRead for a
// file that stops early, BzErrBadHeader for one that is damaged or of a
// kind the reader does not take, BzErrImageSize for a picture of no pixels
// or of more than kMaxPixels (checked from the header, before any pixel is
// decoded), BzErrMemory as its name says. Each converts to grey as it
// decodes, so that beside the grey picture it holds no more than a band of
// rows (the libraries' own whole-picture buffers aside: progressive JPEG's
// coefficients, a TIFF strip). No reader prints or keeps anything between
// calls; calls on different files may run on different threads at once.
#ifndef BZDECODE_TOOLS_CLI_PICTURE_READERS_H
#define BZDECODE_TOOLS_CLI_PICTURE_READERS_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "byte_source.h"
#include "grey_image.h"

namespace bzcli {

using PictureReader = int (*)(ByteSource* source, GreyImage* image, std::string* detail);

// BMP of 1, 4, 8, 16, 24 or 32 bits per pixel, uncompressed, run-length
// encoded (RLE4, RLE8) or with bit fields, bottom-up or top-down, with any
// of the usual information headers (12, 40, 52, 56, 108 or 124 bytes).
int ReadBmp(ByteSource* source, GreyImage* image, std::string* detail);

// The size a BMP's header names (from the start of source) checked as
// CheckPictureSize does, before the library's loader is given the file:
// BzErrImageSize with *detail for a picture larger than kMaxPixels, else
// BzOk (a header too short or too odd to tell is left to the loader).
int CheckBmpSize(ByteSource* source, std::string* detail);

// Netpbm pictures P1 to P6 (PBM, PGM, PPM, plain and binary), maxval up to
// 65535.
int ReadPnm(ByteSource* source, GreyImage* image, std::string* detail);

// The readers that libraries do: libpng, libjpeg-turbo, giflib and
// libtiff elsewhere, the Windows Imaging Component on Windows. A build
// without one of those libraries has no such function; BZCLI_HAVE_PNG,
// BZCLI_HAVE_JPEG, BZCLI_HAVE_GIF and BZCLI_HAVE_TIFF tell which it has.
// PNG: 1 to 16 bits, grey, colour, palette, alpha, interlaced or not.
int ReadPng(ByteSource* source, GreyImage* image, std::string* detail);
// JPEG: grey, colour, CMYK, inverted CMYK. Data that ends before the
// picture does, also at an end marker, counts as a file cut short.
int ReadJpeg(ByteSource* source, GreyImage* image, std::string* detail);
// GIF: the first frame, which must itself be within kMaxPixels.
int ReadGif(ByteSource* source, GreyImage* image, std::string* detail);
// TIFF: the first page.
int ReadTiff(ByteSource* source, GreyImage* image, std::string* detail);
// WebP (libwebp; BZCLI_HAVE_WEBP): lossy or lossless, alpha laid over
// white; an animated file is refused (BzErrBadHeader).
int ReadWebp(ByteSource* source, GreyImage* image, std::string* detail);

}  // namespace bzcli

#endif
