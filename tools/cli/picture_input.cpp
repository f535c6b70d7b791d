#include "picture_input.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "file_names.h"
#include "picture_decoding.h"

namespace bzcli {

namespace decoding {

PictureKind KindFromSignature(const unsigned char* head, size_t length) {
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (length >= 2 && head[0] == 'B' && head[1] == 'M') return PictureKind::Bmp;
    if (length >= 8 && std::memcmp(head, kPng, 8) == 0) return PictureKind::Png;
    if (length >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return PictureKind::Jpeg;
    if (length >= 2 && head[0] == 'P' && head[1] == '5') return PictureKind::Pgm;
    if (length >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0))
        return PictureKind::Gif;
    // Classic TIFF, little- and big-endian byte order.
    if (length >= 4 && ((head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
                        (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42)))
        return PictureKind::Tiff;
    return PictureKind::Unknown;
}

bool SizeFits(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= std::numeric_limits<int32_t>::max() &&
           height <= std::numeric_limits<int32_t>::max() &&
           width * height <= std::numeric_limits<int32_t>::max();
}

namespace {

// The length of the whole file, or -1. Windows' long has 32 bits, too few
// for the largest pictures the library takes.
int64_t FileLength(FILE* file) {
#ifdef _WIN32
    if (_fseeki64(file, 0, SEEK_END) != 0) return -1;
    return _ftelli64(file);
#else
    if (std::fseek(file, 0, SEEK_END) != 0) return -1;
    return std::ftell(file);
#endif
}

}  // namespace

// stb_image neither notices a binary PGM that stops before its last pixel
// (it hands out the missing pixels uninitialised) nor guards its integer
// parsing against overflow, so the reader reads the header itself first:
// magic, width, height and maxval, each after blanks or '#' comments, then
// one blank; then one byte a sample. A maxval above 255 (two bytes a
// sample) is refused: stb_image takes those samples in the wrong byte
// order. The size is checked before the length, as for the other kinds.
// On Windows, where stb_image is not used, the same check leads the
// reader's own PGM reading, so both read the same files.
PgmCheck CheckPgm(FILE* file, PgmHeader* header) {
    if (std::fseek(file, 2, SEEK_SET) != 0) return PgmCheck::Truncated;  // past "P5"
    int64_t offset = 2;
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
    if (!SizeFits(static_cast<int64_t>(fields[0]), static_cast<int64_t>(fields[1])))
        return PgmCheck::BadSize;
    const int64_t size = FileLength(file);
    if (size < offset) return PgmCheck::Truncated;
    // Both sizes are below 2^31, so the product cannot overflow.
    const uint64_t pixelBytes = fields[0] * fields[1];
    if (static_cast<uint64_t>(size - offset) < pixelBytes) return PgmCheck::Truncated;
    header->width = static_cast<int32_t>(fields[0]);
    header->height = static_cast<int32_t>(fields[1]);
    header->pixelOffset = offset;
    return PgmCheck::Complete;
}

}  // namespace decoding

namespace {

struct FileCloser {
    FILE* file;
    ~FileCloser() {
        if (file != nullptr) std::fclose(file);
    }
};

}  // namespace

Picture::Picture() { BzPDF417Init(&record_); }

Picture::~Picture() { Release(); }

void Picture::Release() {
    if (hostPixels_ != nullptr) {
        // The library must not release pixels it did not allocate.
        BzPDF417Init(&record_);
        releaseHostPixels_(hostPixels_);
        hostPixels_ = nullptr;
        releaseHostPixels_ = nullptr;
    } else {
        BzPDF417MemoryFree(&record_);
    }
}

int Picture::Load(const std::string& path, std::string* detail) {
    using namespace decoding;
    detail->clear();
    Release();

    FileCloser input{OpenFile(path, "rb")};
    if (input.file == nullptr) return BzErrFileOpen;
    unsigned char head[8];
    const size_t headLength = std::fread(head, 1, sizeof head, input.file);
    if (headLength < 2) return BzErrFileRead;

    const PictureKind kind = KindFromSignature(head, headLength);
    if (kind == PictureKind::Bmp) {
        std::fclose(input.file);
        input.file = nullptr;
        return LoadBmpThroughLibrary(path, &record_, detail);
    }
    if (!PlatformDecodes(kind)) {
        *detail = std::string("not a ") + ReadableKinds() + " file";
        return BzErrBadHeader;
    }

    PgmHeader pgm;
    if (kind == PictureKind::Pgm) {
        switch (CheckPgm(input.file, &pgm)) {
            case PgmCheck::Truncated: return BzErrFileRead;
            case PgmCheck::BadHeader:
                *detail = "unusable binary PGM header (only maxval 1 to 255 is read)";
                return BzErrBadHeader;
            case PgmCheck::BadSize: return BzErrImageSize;
            case PgmCheck::Complete: break;
        }
    }
    HostPixels host;
    const int result = DecodePicture(input.file, path, kind, pgm, &host, detail);
    if (result != BzOk) return result;
    hostPixels_ = host.pixels;
    releaseHostPixels_ = host.release;
    record_.image = host.pixels;
    record_.width = host.width;
    record_.height = host.height;
    return BzOk;
}

}  // namespace bzcli
