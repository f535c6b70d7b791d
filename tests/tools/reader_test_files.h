// Small file helpers shared by the reader's tests: a scratch directory,
// whole-file reads and writes, a PGM writer and a reader for 24-bit BMPs
// written independently of the reader's own writer.
#ifndef BZDECODE_TESTS_TOOLS_READER_TEST_FILES_H
#define BZDECODE_TESTS_TOOLS_READER_TEST_FILES_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace readertest {

// A fresh directory for one test, removed with everything in it afterwards.
class ScratchDirectory {
public:
    // create_directory reports whether it made the directory, so a name
    // another process holds is never shared; random names make that rare.
    ScratchDirectory() {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        std::random_device entropy;
        for (int attempt = 0; attempt < 100 && path_.empty() && !base.empty(); ++attempt) {
            const std::filesystem::path candidate =
                base / ("bzdecode-reader-" + std::to_string(entropy()));
            if (std::filesystem::create_directory(candidate, error)) path_ = candidate.string();
        }
        EXPECT_FALSE(path_.empty()) << "cannot make a scratch directory";
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

inline std::string ReadBytes(const std::string& path) {
    std::string bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

// Binary PGM (P5) with a comment line in the header, maxval 255.
inline std::string EncodePgm(int width, int height, const std::vector<uint8_t>& pixels) {
    std::string out = "P5\n# written by a test\n" + std::to_string(width) + " " +
                      std::to_string(height) + "\n255\n";
    out.append(pixels.begin(), pixels.end());
    return out;
}

inline uint32_t Le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

inline uint32_t Le16(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8;
}

struct RgbPicture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, top row first
};

// Parses an uncompressed 24-bit bottom-up BMP as the usual file layout
// describes it, honouring the pixel-data offset. False on anything else.
inline bool DecodeRgbBmp(const std::string& b, RgbPicture* picture) {
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
    if (Le32(b, 2) != b.size() || Le32(b, 14) != 40 || Le16(b, 26) != 1 || Le16(b, 28) != 24 ||
        Le32(b, 30) != 0)
        return false;
    const int32_t width = static_cast<int32_t>(Le32(b, 18));
    const int32_t height = static_cast<int32_t>(Le32(b, 22));
    if (width < 0 || height < 0) return false;
    const size_t offset = Le32(b, 10);
    const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    if (offset + rowBytes * static_cast<size_t>(height) != b.size()) return false;
    picture->width = width;
    picture->height = height;
    picture->pixels.assign(static_cast<size_t>(width) * height, 0);
    for (int32_t fileRow = 0; fileRow < height; ++fileRow) {
        const size_t row = offset + static_cast<size_t>(fileRow) * rowBytes;
        const int32_t y = height - 1 - fileRow;
        for (int32_t x = 0; x < width; ++x) {
            const size_t at = row + 3 * static_cast<size_t>(x);
            const uint32_t blue = static_cast<uint8_t>(b[at]);
            const uint32_t green = static_cast<uint8_t>(b[at + 1]);
            const uint32_t red = static_cast<uint8_t>(b[at + 2]);
            picture->pixels[static_cast<size_t>(y) * width + x] = red << 16 | green << 8 | blue;
        }
        for (size_t pad = row + 3 * static_cast<size_t>(width); pad < row + rowBytes; ++pad)
            if (b[pad] != 0) return false;
    }
    return true;
}

// A grey level as the display paints it: the same level in red, green, blue.
inline uint32_t GreyAsRgb(uint8_t grey) { return uint32_t{grey} * 0x010101u; }

}  // namespace readertest

#endif
