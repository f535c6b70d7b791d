// Writes the decode target's seeds: each BMP given, loaded by the library,
// as width and height less 1 (16 bits each, little-endian) followed by its
// pixels, and thin pictures, one to a few pixels wide or high and up to
// 65536 long, as a few bytes that the target repeats along them; with
// --pictures, small pictures of every kind and variant the reader tool
// takes, for the picture input target; with --engine, pictures of
// repeated guard patterns (the locator's worst) for the engine target, in
// its layout, with and without a time budget.
//
//   fuzz_make_seeds OUTDIR picture.bmp...
//   fuzz_make_seeds --pictures OUTDIR
//   fuzz_make_seeds --engine OUTDIR
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bzdecode.h"
#include "picture_writers.h"
#include "support/guard_patterns.h"

namespace {

int WritePictureSeeds(const std::string& dir) {
    using namespace readertest;
    const Samples grey = Pattern(12, 9, 1), greyAlpha = Pattern(12, 9, 2), rgb = Pattern(12, 9, 3);
    const Samples rgba = Pattern(12, 9, 4), rgb16 = Pattern(6, 5, 3, 16), grey16 = Pattern(6, 5, 1, 16);
    std::vector<uint8_t> palette, indices, greys;
    for (int i = 0; i < 16; ++i) palette.insert(palette.end(), {uint8_t(i * 16), uint8_t(255 - i * 9), uint8_t(i * 5)});
    for (int i = 0; i < 12 * 9; ++i) indices.push_back(static_cast<uint8_t>((i * 7) % 16));
    for (int i = 0; i < 16; ++i) greys.push_back(static_cast<uint8_t>(i * 17));
    const struct {
        const char* name;
        std::string bytes;
    } seeds[] = {
        {"grey.png", EncodePng(grey)},
        {"grey_alpha.png", EncodePng(greyAlpha)},
        {"rgba16.png", EncodePng(Pattern(6, 5, 4, 16), true)},
        {"palette.png", EncodePalettePng(12, 9, 4, palette, {0, 90}, indices)},
        {"grey.jpg", EncodeJpeg(grey, 80)},
        {"colour.jpg", EncodeJpeg(rgb, 80)},
        {"cmyk.jpg", EncodeJpeg(rgba, 80, JpegInk::AdobeInverted)},
        // The scan layouts whose early ends the JPEG reader tells apart.
        {"progressive.jpg", EncodeJpeg(rgb, 80, JpegInk::None, JpegScans::Progressive)},
        {"restarts.jpg", EncodeJpeg(rgb, 80, JpegInk::None, JpegScans::Restarts)},
        {"scan_per_component.jpg", EncodeJpeg(rgb, 80, JpegInk::None, JpegScans::OneScanPerComponent)},
        // Thin shapes, read a row at a time; an interlaced one whose rows
        // leave passes empty.
        {"tall.png", EncodePng(Pattern(1, 40, 3))},
        {"wide_interlaced.png", EncodePng(Pattern(40, 1, 2), true)},
        // A page in one strip, stored from its bottom-right corner.
        {"one_strip.tif", EncodeTiff(rgb, COMPRESSION_ADOBE_DEFLATE, 9, ORIENTATION_BOTRIGHT)},
        {"frames.gif", EncodeGif(12, 9, palette, indices, 2, true, 1)},
        {"grey16.tif", EncodeTiff(grey16, COMPRESSION_LZW)},
        {"rgba.tif", EncodeTiff(rgba, COMPRESSION_ADOBE_DEFLATE)},
        {"rgb.tif", EncodeTiff(rgb, COMPRESSION_PACKBITS)},
        {"rgb24.bmp", EncodeRgbBmp(rgb, 24, true)},
        {"rgba32.bmp", EncodeRgbBmp(rgba, 32, false)},
        {"rgb565.bmp", EncodeBmp565(rgb)},
        {"rle8.bmp", EncodeRleBmp(12, 9, 8, std::vector<uint8_t>(256, 100), indices)},
        {"rle4.bmp", EncodeRleBmp(12, 9, 4, greys, indices)},
        {"grey.pgm", EncodePnm(grey, 255, false)},
        {"rgb16.ppm", EncodePnm(rgb16, 65535, false)},
        {"plain.ppm", EncodePnm(rgb, 255, true)},
        {"plain.pbm", "P1\n4 2\n0 1 1 0\n1001\n"},
        {"binary.pbm", std::string("P4\n9 2\n\xA5\x80\x5A\x00", 12)},
    };
    int written = 0;
    for (const auto& seed : seeds) {
        FILE* file = std::fopen((dir + "/" + seed.name).c_str(), "wb");
        if (file == nullptr || seed.bytes.empty()) {
            if (file != nullptr) std::fclose(file);
            continue;
        }
        written += std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), file) == seed.bytes.size();
        std::fclose(file);
    }
    std::printf("%d seeds\n", written);
    return written > 0 ? 0 : 1;
}

// The engine target's layout: width - 1 and the height field (16 bits each,
// little-endian; effort in bits 12-13), the budget byte, the pixels.
std::string EngineSeed(const bztest::GreyPicture& picture, int effort, uint8_t budget) {
    const uint32_t height = static_cast<uint32_t>(picture.height - 1) | static_cast<uint32_t>(effort) << 12;
    std::string bytes;
    for (const uint32_t v : {static_cast<uint32_t>(picture.width - 1), height}) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    bytes.push_back(static_cast<char>(budget));
    bytes.append(picture.pixels.begin(), picture.pixels.end());
    return bytes;
}

int WriteEngineSeeds(const std::string& dir) {
    bztest::GuardPatternLayout bands, columns, thin;
    columns.bandHeight = 100000;
    columns.bandGap = 0;
    thin.bandHeight = 6;
    thin.bandGap = 9;
    const struct {
        const char* name;
        bztest::GuardPatternLayout layout;
        int32_t width, height;
        int effort;
        uint8_t budget;
    } seeds[] = {
        {"guard_bands_thorough_budget", bands, 400, 300, 2, 40},
        {"guard_columns_normal_budget", columns, 400, 300, 1, 12},
        {"guard_thin_bands_thorough_budget", thin, 400, 300, 2, 200},
        {"guard_bands_fast", bands, 300, 200, 0, 0},
    };
    int written = 0;
    for (const auto& seed : seeds) {
        const std::string bytes =
            EngineSeed(bztest::RepeatedGuardPatterns(seed.width, seed.height, seed.layout), seed.effort, seed.budget);
        FILE* file = std::fopen((dir + "/" + seed.name).c_str(), "wb");
        if (file == nullptr) continue;
        written += std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        std::fclose(file);
    }
    std::printf("%d seeds\n", written);
    return written > 0 ? 0 : 1;
}

// Writes one decode seed: the sizes, then the bytes the target repeats.
bool WriteDecodeSeed(const std::string& path, int32_t width, int32_t height,
                     const std::vector<uint8_t>& pixels) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const unsigned char head[4] = {
        static_cast<unsigned char>(width - 1), static_cast<unsigned char>((width - 1) >> 8),
        static_cast<unsigned char>(height - 1), static_cast<unsigned char>((height - 1) >> 8)};
    const bool written = std::fwrite(head, 1, 4, file) == 4 &&
                         std::fwrite(pixels.data(), 1, pixels.size(), file) == pixels.size();
    return std::fclose(file) == 0 && written;
}

// Thin pictures: dark runs down one column or a few (runs of 7 or more dark
// pixels in 10, and shorter ones), bars along one row or a few, noise, and
// a single dark run in a column of paper; each a few bytes repeated.
int WriteThinSeeds(const std::string& dir) {
    std::vector<uint8_t> runs(16, 255), bars(8, 255), noise(61), lone(4000, 255);
    for (int i = 0; i < 9; ++i) runs[static_cast<size_t>(i)] = static_cast<uint8_t>(i * 15);
    for (int i = 0; i < 3; ++i) bars[static_cast<size_t>(i)] = 20;
    uint32_t state = 5;
    for (uint8_t& v : noise) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<uint8_t>(state >> 24);
    }
    for (int i = 1500; i < 1512; ++i) lone[static_cast<size_t>(i)] = 0;
    const struct {
        const char* name;
        int32_t width, height;
        const std::vector<uint8_t>* pixels;
    } seeds[] = {
        {"thin_1x65536_runs", 1, 65536, &runs},   {"thin_65536x1_bars", 65536, 1, &bars},
        {"thin_3x65536_noise", 3, 65536, &noise}, {"thin_65536x7_bars", 65536, 7, &bars},
        {"thin_8x65536_runs", 8, 65536, &runs},   {"thin_65536x12_noise", 65536, 12, &noise},
        {"thin_1x65536_lone", 1, 65536, &lone},   {"thin_2x40000_lone", 2, 40000, &lone},
    };
    int written = 0;
    for (const auto& seed : seeds)
        written += WriteDecodeSeed(dir + "/" + seed.name + ".raw", seed.width, seed.height,
                                   *seed.pixels);
    return written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--pictures") == 0) return WritePictureSeeds(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--engine") == 0) return WriteEngineSeeds(argv[2]);
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_make_seeds OUTDIR picture.bmp... | --pictures OUTDIR | --engine OUTDIR\n");
        return 2;
    }
    int written = WriteThinSeeds(argv[1]);
    for (int i = 2; i < argc; ++i) {
        BzBarImage record;
        BzPDF417Init(&record);
        if (BzLoadBmpfile(argv[i], &record) != BzOk || record.width > 1024 || record.height > 1024) {
            BzPDF417MemoryFree(&record);
            continue;
        }
        const std::string path = std::string(argv[1]) + "/seed_" + std::to_string(i) + ".raw";
        written += WriteDecodeSeed(
            path, record.width, record.height,
            std::vector<uint8_t>(record.image,
                                 record.image + static_cast<size_t>(record.width) * record.height));
        BzPDF417MemoryFree(&record);
    }
    std::printf("%d seeds\n", written);
    return written > 0 ? 0 : 1;
}
