// Elsewhere than on Windows, PNG, JPEG and binary PGM go through stb_image.
#ifndef _WIN32

#include <stb/stb_image.h>

#include <cstring>

#include "picture_decoding.h"

namespace bzcli {
namespace decoding {

namespace {

void FreeStbPixels(unsigned char* pixels) { stbi_image_free(pixels); }

}  // namespace

bool PlatformDecodes(PictureKind kind) {
    return kind == PictureKind::Png || kind == PictureKind::Jpeg || kind == PictureKind::Pgm;
}

const char* ReadableKinds() { return "BMP, PNG, JPEG or binary PGM"; }

int LoadBmpThroughLibrary(const std::string& path, BzBarImage* record, std::string*) {
    return BzLoadBmpfile(path.c_str(), record);
}

int DecodePicture(FILE* file, const std::string&, PictureKind, const PgmHeader&, HostPixels* out,
                  std::string* detail) {
    if (std::fseek(file, 0, SEEK_SET) != 0) return BzErrFileRead;
    // The header first, so that no pixel buffer is made for a size the
    // library cannot take.
    int width = 0, height = 0, channels = 0;
    if (!stbi_info_from_file(file, &width, &height, &channels)) {
        const char* reason = stbi_failure_reason();
        *detail = std::string("stb_image: ") + (reason != nullptr ? reason : "unreadable header");
        return BzErrBadHeader;
    }
    if (!SizeFits(width, height)) return BzErrImageSize;

    unsigned char* pixels = stbi_load_from_file(file, &width, &height, &channels, 1);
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
    out->pixels = pixels;
    out->width = width;
    out->height = height;
    out->release = FreeStbPixels;
    return BzOk;
}

}  // namespace decoding
}  // namespace bzcli

#endif
