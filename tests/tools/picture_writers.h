// Pictures of every format the reader takes, written by the formats' own
// libraries (libpng, libjpeg-turbo, giflib, libtiff) or, for BMP and
// Netpbm, by hand after the file layouts, so that the reader's tests and
// the fuzzer's seeds need no committed files. Elsewhere than on Windows.
#ifndef BZDECODE_TESTS_TOOLS_PICTURE_WRITERS_H
#define BZDECODE_TESTS_TOOLS_PICTURE_WRITERS_H

#include <cstdint>
#include <string>
#include <vector>

namespace readertest {

// Samples of a picture: channels 1 (grey), 2 (grey, alpha), 3 (red,
// green, blue) or 4 (red, green, blue, alpha) per pixel, top row first;
// each value 0 ... 2^bits - 1.
struct Samples {
    int width = 0;
    int height = 0;
    int channels = 1;
    int bits = 8;
    int maxval = 0;  // the largest value, if not 2^bits - 1 (Netpbm only)
    std::vector<uint16_t> values;
};

// The grey the reader must make of every pixel: the mean of red, green and
// blue (truncated) after 16-bit samples are scaled to 8 bits, then alpha
// over white, rounded.
std::vector<uint8_t> ExpectedGrey(const Samples& samples);

// A picture of 8-bit samples whose every pixel differs from its neighbours.
Samples Pattern(int width, int height, int channels, int bits = 8);

// PNG of samples (8 or 16 bits), Adam7-interlaced on request.
std::string EncodePng(const Samples& samples, bool interlaced = false);
// Palette PNG: indices (1 to 8 bits) into palette (red, green, blue each);
// alphas, when not empty, is the transparency of the first entries.
std::string EncodePalettePng(int width, int height, int bits, const std::vector<uint8_t>& palette,
                             const std::vector<uint8_t>& alphas, const std::vector<uint8_t>& indices);

// JPEG of 8-bit grey or colour samples, or of CMYK samples (4 channels:
// cyan, magenta, yellow, black as ink amounts) stored plainly or, as
// Adobe's programs store it, inverted with an Adobe marker.
// The scans: all components in one, the same with a restart marker after
// every row of blocks, progressive (libjpeg's own script), or one
// sequential scan per component.
enum class JpegInk { None, Plain, AdobeInverted };
enum class JpegScans { Interleaved, Restarts, Progressive, OneScanPerComponent };
std::string EncodeJpeg(const Samples& samples, int quality, JpegInk ink = JpegInk::None,
                       JpegScans scans = JpegScans::Interleaved);

// GIF: indices into palette (red, green, blue each; 2 to 256 entries, a
// power of two), one frame, with a transparent index or -1; more frames
// on request (the reader must take the first).
std::string EncodeGif(int width, int height, const std::vector<uint8_t>& palette,
                      const std::vector<uint8_t>& indices, int transparent = -1, bool interlaced = false,
                      int extraFrames = 0);

// TIFF of samples (8 or 16 bits), rowsPerStrip rows a strip; alpha as
// unassociated extra sample; compression a libtiff COMPRESSION_ value;
// orientation a libtiff ORIENTATION_ value (the samples are stored in
// file order, first row first, whatever it says).
std::string EncodeTiff(const Samples& samples, int compression, int rowsPerStrip = 1, int orientation = 1);

// BMP by hand: 24-bit or 32-bit (bottom-up, or top-down), with bit fields
// and an alpha mask in a 124-byte header for 4-channel samples.
std::string EncodeRgbBmp(const Samples& samples, int bits, bool topDown);
// 8-bit or 4-bit run-length encoded BMP of palette indices, with grey
// palette entries of value palette[i] each.
std::string EncodeRleBmp(int width, int height, int bits, const std::vector<uint8_t>& palette,
                         const std::vector<uint8_t>& indices);
// 16-bit BMP, 5-6-5 bit fields, of 8-bit colour samples (reduced to 5 and
// 6 bits).
std::string EncodeBmp565(const Samples& samples);

// Netpbm: P2/P5 for 1 channel, P3/P6 for 3, maxval given; plain or binary.
std::string EncodePnm(const Samples& samples, int maxval, bool plain);

// WebP through libwebp's encoder of 8-bit RGB (3 channels) or RGBA (4):
// lossless, or lossy at quality 0 to 100.
std::string EncodeWebp(const Samples& samples, bool lossless, float quality = 90.0f);

// An 8-bit RGB picture read back from a PNG file by libpng's own reader,
// independently of the tool's writer; width 0 when it cannot be read.
struct RgbFile {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // 3 bytes a pixel, top row first
};
RgbFile ReadRgbPng(const std::string& path);

}  // namespace readertest

#endif
