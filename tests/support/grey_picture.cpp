/*
 * Turns a grey picture into the bytes of a BMP file and writes them to disk. EncodeBmp lays out
 * headers, colour table and pixel rows through the little-endian writers, and WriteBmp encodes the
 * whole image before it opens the file. No state is kept between calls.
 */
#include "support/grey_picture.h"

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <cstdio>

namespace bztest {

namespace {

void PutLe16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
}
void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const GreyPicture& picture, int bitsPerPixel) {
    const uint32_t colours = 1u << bitsPerPixel;
    const uint32_t rowBytes = (static_cast<uint32_t>(picture.width) * bitsPerPixel + 7) / 8;
    // BMP rows fill whole groups of four bytes: 10 pixels at 1 bit need 2 bytes and take 4.
    const uint32_t stride = (rowBytes + 3) / 4 * 4;
    const uint32_t pixelOffset = 14 + 40 + 4 * colours;
    const uint32_t fileSize = pixelOffset + stride * picture.height;

    std::vector<uint8_t> out;
    out.reserve(fileSize);
    out.push_back('B');
    out.push_back('M');
    PutLe32(out, fileSize);
    PutLe32(out, 0);
    PutLe32(out, pixelOffset);
    PutLe32(out, 40);
    PutLe32(out, static_cast<uint32_t>(picture.width));
    PutLe32(out, static_cast<uint32_t>(picture.height));
    PutLe16(out, 1);
    PutLe16(out, static_cast<uint32_t>(bitsPerPixel));
    PutLe32(out, 0);
    PutLe32(out, stride * picture.height);
    PutLe32(out, 2835);
    PutLe32(out, 2835);
    PutLe32(out, colours);
    PutLe32(out, 0);
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t grey = static_cast<uint8_t>(i * 255 / (colours - 1));
        out.push_back(grey);
        out.push_back(grey);
        out.push_back(grey);
        out.push_back(0);
    }
    // With a positive height in the header, BMP stores the bottom row first.
    for (int32_t y = picture.height - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        const uint8_t* line = &picture.pixels[static_cast<size_t>(y) * picture.width];
        for (int32_t x = 0; x < picture.width; ++x) {
            uint32_t index;
            // Adding 8 rounds to the nearest level: grey 25 gives 33 / 17 = 1, grey 26 gives 34 /
            // 17 = 2.
            if (bitsPerPixel == 8) index = line[x];
            else if (bitsPerPixel == 4) index = (line[x] + 8) / 17;
            else index = line[x] >= 128 ? 1 : 0;
            if (bitsPerPixel == 8) row[x] = static_cast<uint8_t>(index);
            else if (bitsPerPixel == 4) row[x / 2] |= static_cast<uint8_t>(index << ((x % 2) ? 0 : 4));
            else row[x / 8] |= static_cast<uint8_t>(index << (7 - x % 8));
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

bool WriteBmp(const GreyPicture& picture, int bitsPerPixel, const std::string& path) {
    std::vector<uint8_t> bytes = EncodeBmp(picture, bitsPerPixel);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and its result
    // counts because it flushes buffered bytes.
    return std::fclose(f) == 0 && ok;
}

std::string ProcessUniqueName(const std::string& stem) {
#ifdef _WIN32
    const long id = _getpid();
#else
    const long id = getpid();
#endif
    return stem + "_" + std::to_string(id);
}

}  // namespace bztest
