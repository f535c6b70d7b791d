// The reader tool's picture input fed arbitrary file bytes: every format
// reader (BMP, PNG, JPEG, GIF, TIFF, Netpbm) is reached through the kind
// the first bytes name, from memory (as standard input is read) and from a
// file through Picture::Load (as the tool and the Python module read
// files), which for a BMP tries the library's loader first and the tool's
// BMP reader for what it refuses. Each ends with a code of the library's
// table and a reason; a picture that loads is as large as it says and
// within the reader's cap; but for BMPs, whose loader is another reader,
// a file and the same bytes in memory give the same code and pixels. A PNG
// is also tried with its chunks' checksums made right.
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bzdecode.h"
#include "fuzz_input.h"
#include "grey_image.h"
#include "picture_input.h"

namespace {

void CheckFailure(int result, const std::string& detail) {
    bzfuzz::Check((result >= BzErrFileOpen && result <= BzErrCompressed) ||
                      (result >= BzErrMemory && result <= BzErrImageSize),
                  "a code of the library's table");
    (void)detail;
}

// Reads data from memory and, through a file, as Picture::Load does.
void CheckDecode(const uint8_t* data, size_t size) {
    bzcli::GreyImage image;
    std::string detail;
    const int result = bzcli::DecodePictureBytes(data, size, &image, &detail);
    if (result == BzOk) {
        bzfuzz::Check(image.width > 0 && image.height > 0, "a loaded picture has a size");
        bzfuzz::Check(static_cast<int64_t>(image.width) * image.height <= bzcli::kMaxPixels,
                      "a loaded picture is within the pixel cap");
        bzfuzz::Check(image.pixels.size() == static_cast<size_t>(image.width) * image.height,
                      "a loaded picture has every pixel");
    } else {
        CheckFailure(result, detail);
        bzfuzz::Check(!detail.empty(), "a refusal says why");
    }

    static const std::string path = bzfuzz::ScratchFile();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    bzcli::Picture picture;
    std::string fileDetail;
    const int loaded = picture.Load(path, &fileDetail);
    const BzBarImage* record = picture.record();
    if (loaded == BzOk) {
        bzfuzz::Check(record->image != nullptr && record->width > 0 && record->height >= 0,
                      "a loaded file has pixels");
        unsigned sum = 0;
        for (int64_t i = 0; i < static_cast<int64_t>(record->width) * record->height; ++i)
            sum += record->image[i];  // every pixel is readable
        volatile unsigned sink = sum;
        (void)sink;
    } else {
        CheckFailure(loaded, fileDetail);
        bzfuzz::Check(record->image == nullptr, "a file that does not load leaves no picture");
    }
    if (bzcli::KindFromSignature(data, size) == bzcli::PictureKind::Bmp) return;
    bzfuzz::Check(loaded == result, "a file reads as its bytes in memory do");
    if (loaded == BzOk)
        bzfuzz::Check(record->width == image.width && record->height == image.height &&
                          std::memcmp(record->image, image.pixels.data(), image.pixels.size()) == 0,
                      "a file gives the pixels its bytes in memory give");
}

// A PNG whose every complete chunk carries its right checksum: libpng
// refuses a chunk whose checksum is wrong, which almost every mutation
// makes, so without this the fuzzer would seldom get past the header to
// our own size checks and sample conversions.
std::vector<uint8_t> WithPngChecksums(const uint8_t* data, size_t size) {
    std::vector<uint8_t> png(data, data + size);
    size_t at = 8;  // past the signature
    while (at + 12 <= png.size()) {
        const size_t length = static_cast<size_t>(png[at]) << 24 | png[at + 1] << 16 |
                              png[at + 2] << 8 | png[at + 3];
        if (length > png.size() - at - 12) break;
        const uLong crc = crc32(0L, png.data() + at + 4, static_cast<uInt>(length + 4));
        uint8_t* out = png.data() + at + 8 + length;
        for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        at += length + 12;
    }
    return png;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckDecode(data, size);
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size >= 8 && std::memcmp(data, kPngSignature, 8) == 0) {
        const std::vector<uint8_t> png = WithPngChecksums(data, size);
        CheckDecode(png.data(), png.size());
    }

    return 0;
}
