#include "picture_input.h"

#include <stb/stb_image.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

namespace bzreader {

namespace {

enum class PictureKind { Bmp, Png, Jpeg, Pgm, Unknown };

// The kind follows from the first bytes, never from the file name.
PictureKind KindFromSignature(const unsigned char* head, size_t length) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (length >= 2 && head[0] == 'B' && head[1] == 'M') return PictureKind::Bmp;
    if (length >= 8 && std::memcmp(head, kPng, 8) == 0) return PictureKind::Png;
    if (length >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return PictureKind::Jpeg;
    if (length >= 2 && head[0] == 'P' && head[1] == '5') return PictureKind::Pgm;
    return PictureKind::Unknown;
}

struct FileCloser {
    FILE* file;
    ~FileCloser() {
        if (file != nullptr) std::fclose(file);
    }
};

// The library takes width x height as the size of one buffer, so the
// product must fit in a signed 32-bit integer.
bool SizeFits(int width, int height) {
    return width > 0 && height > 0 &&
           static_cast<int64_t>(width) * height <= std::numeric_limits<int32_t>::max();
}

enum class PgmCheck { Complete, Truncated, BadHeader, BadSize };

// The version of stb_image at hand neither notices a binary PGM that stops
// before its last pixel (it hands out the missing pixels uninitialised) nor
// guards its integer parsing against overflow, so the reader reads the
// header itself first: magic, width, height and maxval, each after blanks
// or '#' comments, then one blank; then one byte a sample. A maxval above
// 255 (two bytes a sample) is refused: stb_image takes those samples in
// the wrong byte order. The size is checked before the length, as for the
// other kinds.
PgmCheck CheckPgm(FILE* file) {
    if (std::fseek(file, 2, SEEK_SET) != 0) return PgmCheck::Truncated;  // past "P5"
    long offset = 2;
    auto next = [&]() {
        ++offset;
        return std::fgetc(file);
    };
    uint64_t fields[3] = {0, 0, 0};
    int c = next();
    for (uint64_t& field : fields) {
        for (;;) {  // blanks and comments before the number
            if (c == '#') {
                while (c != EOF && c != '\n' && c != '\r') c = next();
            } else if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') {
                c = next();
            } else {
                break;
            }
        }
        if (c == EOF) return PgmCheck::Truncated;
        if (c < '0' || c > '9') return PgmCheck::BadHeader;
        while (c >= '0' && c <= '9') {
            field = field * 10 + static_cast<uint64_t>(c - '0');
            if (field > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
                return PgmCheck::BadHeader;
            c = next();
        }
    }
    // c is the one blank after maxval, and offset counts it: offset is now
    // where the pixels begin.
    if (c == EOF) return PgmCheck::Truncated;
    if (fields[2] == 0 || fields[2] > 255) return PgmCheck::BadHeader;
    if (!SizeFits(static_cast<int>(fields[0]), static_cast<int>(fields[1]))) return PgmCheck::BadSize;
    if (std::fseek(file, 0, SEEK_END) != 0) return PgmCheck::Truncated;
    const long size = std::ftell(file);
    if (size < offset) return PgmCheck::Truncated;
    // Both sizes are below 2^31, so the product cannot overflow.
    const uint64_t pixelBytes = fields[0] * fields[1];
    return static_cast<uint64_t>(size - offset) >= pixelBytes ? PgmCheck::Complete
                                                               : PgmCheck::Truncated;
}

}  // namespace

Picture::Picture() { BzPDF417Init(&record_); }

Picture::~Picture() { Release(); }

void Picture::Release() {
    if (hostPixels_ != nullptr) {
        // The library must not release pixels it did not allocate.
        BzPDF417Init(&record_);
        stbi_image_free(hostPixels_);
        hostPixels_ = nullptr;
    } else {
        BzPDF417MemoryFree(&record_);
    }
}

int Picture::Load(const std::string& path, std::string* detail) {
    detail->clear();
    Release();

    FileCloser input{std::fopen(path.c_str(), "rb")};
    if (input.file == nullptr) return BzErrFileOpen;
    unsigned char head[8];
    const size_t headLength = std::fread(head, 1, sizeof head, input.file);
    if (headLength < 2) return BzErrFileRead;

    const PictureKind kind = KindFromSignature(head, headLength);
    switch (kind) {
        case PictureKind::Bmp:
            std::fclose(input.file);
            input.file = nullptr;
            return BzLoadBmpfile(path.c_str(), &record_);
        case PictureKind::Unknown:
            *detail = "not a BMP, PNG, JPEG or binary PGM file";
            return BzErrBadHeader;
        default:
            break;
    }

    if (kind == PictureKind::Pgm) {
        switch (CheckPgm(input.file)) {
            case PgmCheck::Truncated: return BzErrFileRead;
            case PgmCheck::BadHeader:
                *detail = "unusable binary PGM header (only maxval 1 to 255 is read)";
                return BzErrBadHeader;
            case PgmCheck::BadSize: return BzErrImageSize;
            case PgmCheck::Complete: break;
        }
    }
    if (std::fseek(input.file, 0, SEEK_SET) != 0) return BzErrFileRead;
    // The header first, so that no pixel buffer is made for a size the
    // library cannot take.
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_file(input.file, &width, &height, &channels)) {
        const char* reason = stbi_failure_reason();
        *detail = std::string("stb_image: ") + (reason != nullptr ? reason : "unreadable header");
        return BzErrBadHeader;
    }
    if (!SizeFits(width, height)) return BzErrImageSize;

    unsigned char* pixels = stbi_load_from_file(input.file, &width, &height, &channels, 1);
    if (pixels == nullptr) {
        const char* reason = stbi_failure_reason();
        if (reason != nullptr && std::strcmp(reason, "outofmem") == 0) return BzErrMemory;
        *detail = std::string("stb_image: ") + (reason != nullptr ? reason : "unreadable picture");
        // stb_image's word for compressed data that stops early.
        if (reason != nullptr && std::strcmp(reason, "outofdata") == 0) return BzErrFileRead;
        return BzErrBadHeader;
    }
    if (!SizeFits(width, height)) {
        stbi_image_free(pixels);
        return BzErrImageSize;
    }
    hostPixels_ = pixels;
    record_.image = pixels;
    record_.width = width;
    record_.height = height;
    return BzOk;
}

}  // namespace bzreader
