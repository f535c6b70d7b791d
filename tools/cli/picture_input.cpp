#include "picture_input.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "file_names.h"
#include "picture_readers.h"

namespace bzcli {

namespace {

// One row per kind: its name, its reader in this build (null when the
// build lacks the library) and the library that would read it.
struct Format {
    PictureKind kind;
    const char* name;
    PictureReader reader;
    const char* library;
};

#ifdef _WIN32
#define BZCLI_LIBRARY(name) "the Windows Imaging Component"
#else
#define BZCLI_LIBRARY(name) name
#endif

constexpr Format kFormats[] = {
    {PictureKind::Bmp, "BMP", ReadBmp, nullptr},
#ifdef BZCLI_HAVE_PNG
    {PictureKind::Png, "PNG", ReadPng, BZCLI_LIBRARY("libpng")},
#else
    {PictureKind::Png, "PNG", nullptr, BZCLI_LIBRARY("libpng")},
#endif
#ifdef BZCLI_HAVE_JPEG
    {PictureKind::Jpeg, "JPEG", ReadJpeg, BZCLI_LIBRARY("libjpeg")},
#else
    {PictureKind::Jpeg, "JPEG", nullptr, BZCLI_LIBRARY("libjpeg")},
#endif
#ifdef BZCLI_HAVE_GIF
    {PictureKind::Gif, "GIF", ReadGif, BZCLI_LIBRARY("giflib")},
#else
    {PictureKind::Gif, "GIF", nullptr, BZCLI_LIBRARY("giflib")},
#endif
#ifdef BZCLI_HAVE_TIFF
    {PictureKind::Tiff, "TIFF", ReadTiff, BZCLI_LIBRARY("libtiff")},
#else
    {PictureKind::Tiff, "TIFF", nullptr, BZCLI_LIBRARY("libtiff")},
#endif
#if defined(BZCLI_HAVE_WEBP) && !defined(_WIN32)
    {PictureKind::Webp, "WebP", ReadWebp, "libwebp"},
#else
    {PictureKind::Webp, "WebP", nullptr, "libwebp"},
#endif
    {PictureKind::Pnm, "Netpbm (PBM, PGM, PPM)", ReadPnm, nullptr},
};

// Formats that no build reads, by their first bytes: the refusal names
// them, so that a user knows what to convert from. offset: where the
// signature starts.
struct UnreadFormat {
    const char* name;
    size_t offset;
    const char* signature;
    size_t length;
};

constexpr UnreadFormat kUnreadFormats[] = {
    {"HEIF or AVIF", 4, "ftypheic", 8}, {"HEIF or AVIF", 4, "ftypheix", 8},
    {"HEIF or AVIF", 4, "ftypmif1", 8}, {"HEIF or AVIF", 4, "ftypmsf1", 8},
    {"HEIF or AVIF", 4, "ftypavif", 8}, {"HEIF or AVIF", 4, "ftypavis", 8},
    {"JPEG 2000", 0, "\x00\x00\x00\x0cjP  ", 8}, {"JPEG 2000", 0, "\xff\x4f\xff\x51", 4},
    {"JPEG XL", 0, "\x00\x00\x00\x0cJXL ", 8},   {"JPEG XL", 0, "\xff\x0a", 2},
    {"PDF", 0, "%PDF", 4},                         {"PostScript", 0, "%!PS", 4},
    {"Photoshop (PSD)", 0, "8BPS", 4},             {"OpenEXR", 0, "\x76\x2f\x31\x01", 4},
};

const Format* FindFormat(PictureKind kind) {
    for (const Format& format : kFormats)
        if (format.kind == kind) return &format;
    return nullptr;
}

int RefuseFileSize(std::string* detail) {
    *detail = "the file is larger than " + std::to_string(kMaxFileBytes >> 20) +
              " MiB: scale the picture down first";
    return BzErrImageSize;
}

// Appends the rest of file to bytes, refusing files past kMaxFileBytes.
int ReadRest(FILE* file, std::vector<uint8_t>* bytes, std::string* detail) {
    uint8_t chunk[1 << 16];
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof chunk, file);
        if (n == 0) break;
        if (bytes->size() + n > kMaxFileBytes) return RefuseFileSize(detail);
        try {
            bytes->insert(bytes->end(), chunk, chunk + n);
        } catch (const std::bad_alloc&) {
            return BzErrMemory;
        }
    }
    if (std::ferror(file)) {
        *detail = "reading failed part way";
        return BzErrFileRead;
    }
    return BzOk;
}

bool IsFolder(const std::string& path) {
    std::error_code error;
#ifdef _WIN32
    return std::filesystem::is_directory(std::filesystem::u8path(path), error);
#else
    return std::filesystem::is_directory(path, error);
#endif
}

int LoadBmpThroughLibrary(const std::string& path, BzBarImage* record, std::string* detail) {
#ifdef _WIN32
    // The C runtime opens narrow names in the ANSI code page.
    std::string narrow;
    const int result = AnsiFileName(path, &narrow, detail);
    if (result != BzOk) return result;
    return BzLoadBmpfile(narrow.c_str(), record);
#else
    (void)detail;
    return BzLoadBmpfile(path.c_str(), record);
#endif
}

// The loader's refusals of BMPs that are well formed but of a kind it does
// not take: a negative (top-down) height, other bit counts, compression.
bool LoaderRefusesKind(int result) {
    return result == BzErrBadHeader || result == BzErrBitCount || result == BzErrCompressed;
}

struct FileCloser {
    FILE* file;
    ~FileCloser() {
        if (file != nullptr) std::fclose(file);
    }
};

}  // namespace

PictureKind KindFromSignature(const uint8_t* head, size_t length) {
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (length >= 2 && head[0] == 'B' && head[1] == 'M') return PictureKind::Bmp;
    if (length >= 8 && std::memcmp(head, kPng, 8) == 0) return PictureKind::Png;
    if (length >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF) return PictureKind::Jpeg;
    if (length >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '6') return PictureKind::Pnm;
    if (length >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0))
        return PictureKind::Gif;
    // Classic and big TIFF, little- and big-endian byte order.
    if (length >= 4 && ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
                        (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43))))
        return PictureKind::Tiff;
    if (length >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WEBP", 4) == 0)
        return PictureKind::Webp;
    return PictureKind::Unknown;
}

const char* UnreadFormatName(const uint8_t* head, size_t length) {
    for (const UnreadFormat& format : kUnreadFormats) {
        if (format.offset + format.length <= length &&
            std::memcmp(head + format.offset, format.signature, format.length) == 0)
            return format.name;
    }
    return nullptr;
}

std::string ReadableKinds() {
    std::string names;
    size_t count = 0;
    for (const Format& format : kFormats) count += format.reader != nullptr;
    size_t i = 0;
    for (const Format& format : kFormats) {
        if (format.reader == nullptr) continue;
        if (i > 0) names += i + 1 == count ? " or " : ", ";
        names += format.name;
        ++i;
    }
    return names;
}

int DecodePicture(ByteSource* source, GreyImage* image, std::string* detail) {
    detail->clear();
    uint8_t head[kSignatureBytes];
    source->Seek(0);
    const size_t size = source->ReadUpTo(head, sizeof head);
    source->Seek(0);
    if (size < 2) {
        *detail = "the file is empty or holds a single byte";
        return BzErrFileRead;
    }
    const Format* format = FindFormat(KindFromSignature(head, size));
    if (format == nullptr) {
        const char* unread = UnreadFormatName(head, size);
        *detail = unread != nullptr ? std::string("a ") + unread + " file, which bzdecode does not read (it reads " +
                                          ReadableKinds() + "): convert it to PNG or BMP"
                                    : "not a picture this reader knows (it reads " + ReadableKinds() +
                                          "): convert it to PNG or BMP";
        return BzErrBadHeader;
    }
    if (format->reader == nullptr) {
        *detail = std::string("this bzdecode was built without ") + format->library + ", so it cannot read " +
                  format->name + ": convert the picture to PNG or BMP, or rebuild with " +
                  format->library + " installed";
        return BzErrBadHeader;
    }
    return format->reader(source, image, detail);
}

int DecodePictureBytes(const uint8_t* bytes, size_t size, GreyImage* image, std::string* detail) {
    ByteSource source(bytes, size);
    return DecodePicture(&source, image, detail);
}

Picture::Picture() { BzPDF417Init(&record_); }

Picture::~Picture() { Release(); }

void Picture::Release() {
    if (!grey_.pixels.empty()) {
        // The library must not release pixels it did not allocate.
        BzPDF417Init(&record_);
        grey_ = GreyImage();
    } else {
        BzPDF417MemoryFree(&record_);
    }
}

int Picture::Hold(int result) {
    if (result != BzOk) {
        grey_ = GreyImage();
        return result;
    }
    record_.image = grey_.pixels.data();
    record_.width = grey_.width;
    record_.height = grey_.height;
    return BzOk;
}

int Picture::LoadWhole(FILE* file, std::string* detail) {
    std::vector<uint8_t> bytes;
    const int read = ReadRest(file, &bytes, detail);
    if (read != BzOk) return read;
    ByteSource source(bytes.data(), bytes.size());
    return Hold(DecodePicture(&source, &grey_, detail));
}

int Picture::Load(const std::string& path, std::string* detail) {
    detail->clear();
    Release();
    if (path == "-") return LoadWhole(stdin, detail);
    if (IsFolder(path)) {
        *detail = "is a folder, not a picture file";
        return BzErrFileOpen;
    }
    FileCloser input{OpenFile(path, "rb")};
    if (input.file == nullptr) return BzErrFileOpen;
    uint64_t size = 0;
    if (!RegularFileSize(input.file, &size)) return LoadWhole(input.file, detail);
    if (size > kMaxFileBytes) return RefuseFileSize(detail);
    ByteSource source(input.file, size);
    uint8_t head[kSignatureBytes];
    const size_t headLength = source.ReadUpTo(head, sizeof head);
    if (KindFromSignature(head, headLength) == PictureKind::Bmp) {
        // The pixel cap holds before the library's loader is given the
        // file, which would otherwise take up to 2^31 - 1 pixels.
        const int checked = CheckBmpSize(&source, detail);
        if (checked != BzOk) return checked;
        // The library's loader reads the file itself; the tool's own BMP
        // reader takes only what the loader refuses.
        const int loaded = LoadBmpThroughLibrary(path, &record_, detail);
        if (!LoaderRefusesKind(loaded)) return loaded;
        BzPDF417MemoryFree(&record_);
    }
    return Hold(DecodePicture(&source, &grey_, detail));
}

}  // namespace bzcli
