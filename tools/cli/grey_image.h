// The grey picture that every format reader of the tool produces, the one
// rule by which colour becomes grey, and the size limits they all share.
#ifndef BZDECODE_TOOLS_CLI_GREY_IMAGE_H
#define BZDECODE_TOOLS_CLI_GREY_IMAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bzcli {

// 8-bit grey, width x height bytes, top row first, no row padding.
struct GreyImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The library's loader makes a colour-table entry grey as the mean of
// blue, green and red, truncated; every other colour picture follows the
// same rule so that a picture reads alike whatever its format.
inline uint8_t GreyOfRgb(unsigned red, unsigned green, unsigned blue) {
    return static_cast<uint8_t>((red + green + blue) / 3);
}

// A grey of the given opacity (0 transparent ... 255 opaque) laid over
// white, rounded to the nearest level.
inline uint8_t GreyOverWhite(unsigned grey, unsigned alpha) {
    return static_cast<uint8_t>((grey * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

// A sample of 0 ... maxval (maxval 1 ... 65535) on the 0 ... 255 scale,
// rounded; a maxval of 255 leaves it as it is.
inline unsigned ScaleSample(uint32_t value, uint32_t maxval) {
    return static_cast<unsigned>((uint64_t{value} * 255u + maxval / 2) / maxval);
}

// No reader makes a picture of more pixels than this (so that the colour
// buffers some libraries need stay below 1 GiB), and no file of more bytes
// than kMaxFileBytes is read.
constexpr int64_t kMaxPixels = int64_t{1} << 27;
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

// Checks a picture's size against the library's limits (the product must
// fit a signed 32-bit integer) and kMaxPixels: BzOk, or BzErrImageSize with
// *detail saying what to do.
int CheckPictureSize(int64_t width, int64_t height, std::string* detail);

// Checks a picture's size as CheckPictureSize does, then makes image's
// buffer (every pixel white). Returns BzOk, BzErrImageSize with *detail,
// or BzErrMemory.
int MakeGreyImage(int64_t width, int64_t height, GreyImage* image, std::string* detail);


}  // namespace bzcli

#endif
