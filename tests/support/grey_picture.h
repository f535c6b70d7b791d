// Test support: grey pictures as the library takes them, and BMP files made
// from them by an encoder of the test support's own.
#ifndef BZDECODE_TESTS_SUPPORT_GREY_PICTURE_H
#define BZDECODE_TESTS_SUPPORT_GREY_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

namespace bztest {

struct GreyPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width x height, top row first
};

// Encodes picture as an uncompressed BMP of 1, 4 or 8 bits per pixel (grey
// colour table, 40-byte header). At 1 and 4 bits the grey levels are
// quantised: 1 bit to black/white at 128, 4 bits to 16 levels 0, 17 ... 255.
std::vector<uint8_t> EncodeBmp(const GreyPicture& picture, int bitsPerPixel);
bool WriteBmp(const GreyPicture& picture, int bitsPerPixel, const std::string& path);

// stem with this process's id appended: a file name that test runs of other
// builds, sharing the temporary folder at the same time, do not use.
std::string ProcessUniqueName(const std::string& stem);

}  // namespace bztest

#endif
