#include "bmp_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_names.h"

namespace bzcli {

namespace {

void PutLe16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v & 0xFF));
    out->push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}

void PutLe32(std::vector<uint8_t>* out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

constexpr uint32_t kHeadersSize = 14 + 40;
constexpr uint32_t kPixelsPerMetre = 2835;  // 72 dots per inch

}  // namespace

std::vector<uint8_t> EncodeRgbBmp(const uint32_t* pixels, int32_t width, int32_t height,
                                  int32_t stride) {
    if (width < 0 || height < 0 || stride < width) return {};
    const uint64_t rowBytes = (3 * static_cast<uint64_t>(width) + 3) / 4 * 4;
    const uint64_t imageSize = rowBytes * static_cast<uint64_t>(height);
    if (imageSize > 0xFFFFFFFFull - kHeadersSize) return {};

    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(kHeadersSize + imageSize));
    out.push_back('B');
    out.push_back('M');
    PutLe32(&out, static_cast<uint32_t>(kHeadersSize + imageSize));  // file size
    PutLe32(&out, 0);                                                // reserved
    PutLe32(&out, kHeadersSize);                                     // pixel data offset
    PutLe32(&out, 40);                                               // information header size
    PutLe32(&out, static_cast<uint32_t>(width));
    PutLe32(&out, static_cast<uint32_t>(height));  // positive: bottom row first
    PutLe16(&out, 1);                              // planes
    PutLe16(&out, 24);                             // bits per pixel
    PutLe32(&out, 0);                              // no compression
    PutLe32(&out, static_cast<uint32_t>(imageSize));
    PutLe32(&out, kPixelsPerMetre);
    PutLe32(&out, kPixelsPerMetre);
    PutLe32(&out, 0);  // colours used: no colour table
    PutLe32(&out, 0);  // important colours
    const size_t padding = static_cast<size_t>(rowBytes - 3 * static_cast<uint64_t>(width));
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint32_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int32_t x = 0; x < width; ++x) {
            out.push_back(static_cast<uint8_t>(row[x] & 0xFF));          // blue
            out.push_back(static_cast<uint8_t>((row[x] >> 8) & 0xFF));   // green
            out.push_back(static_cast<uint8_t>((row[x] >> 16) & 0xFF));  // red
        }
        out.insert(out.end(), padding, 0);
    }
    return out;
}

bool WriteRgbBmp(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                 int32_t stride, std::string* reason) {
    std::string ignored;
    if (reason == nullptr) reason = &ignored;
    const std::vector<uint8_t> bytes = EncodeRgbBmp(pixels, width, height, stride);
    if (bytes.empty()) {
        *reason = "the picture is too large for a BMP file";
        return false;
    }
    errno = 0;
    FILE* file = OpenFile(path, "wb");
    if (file == nullptr) {
        *reason = std::strerror(errno != 0 ? errno : EIO);
        return false;
    }
    errno = 0;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    const int writeError = errno;
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) *reason = std::strerror(writeError != 0 ? writeError : errno != 0 ? errno : EIO);
    return written && closed;
}

}  // namespace bzcli
