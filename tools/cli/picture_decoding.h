// The parts of picture input behind Picture::Load: telling the kind of a
// file from its first bytes, the reader's own PGM header check, and the
// platform's decoders (stb_image elsewhere, picture_input_stb.cpp; the
// Windows Imaging Component on Windows, picture_input_wic.cpp).
#ifndef BZDECODE_TOOLS_CLI_PICTURE_DECODING_H
#define BZDECODE_TOOLS_CLI_PICTURE_DECODING_H

#include <cstdint>
#include <cstdio>
#include <string>

#include "bzdecode.h"

namespace bzcli {
namespace decoding {

enum class PictureKind { Bmp, Png, Jpeg, Pgm, Gif, Tiff, Unknown };

// The kind follows from the first bytes (at least 8 when the file has
// them), never from the file name.
PictureKind KindFromSignature(const unsigned char* head, size_t length);

// The library takes width x height as the size of one buffer, so the
// product must fit in a signed 32-bit integer.
bool SizeFits(int64_t width, int64_t height);

// A binary PGM's header as CheckPgm read it.
struct PgmHeader {
    int32_t width = 0;
    int32_t height = 0;
    int64_t pixelOffset = 0;  // where the first sample is
};

enum class PgmCheck { Complete, Truncated, BadHeader, BadSize };

// Reads a binary PGM's header (the file's first two bytes are "P5") and
// checks that the file holds all its samples; on Complete, *header
// describes it. The file position is left anywhere.
PgmCheck CheckPgm(FILE* file, PgmHeader* header);

// Pixels a platform decoder allocated, with the function that frees them.
struct HostPixels {
    unsigned char* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    void (*release)(unsigned char*) = nullptr;
};

// ---- Provided by the platform's decoder file --------------------------

// True for the kinds other than BMP that the platform decodes.
bool PlatformDecodes(PictureKind kind);

// "BMP, PNG, JPEG or binary PGM", for the message about other files.
const char* ReadableKinds();

// Loads a BMP file through the library's loader.
int LoadBmpThroughLibrary(const std::string& path, BzBarImage* record, std::string* detail);

// Decodes a picture of a kind PlatformDecodes accepts into 8-bit grey.
// file is open at path; for a PGM, pgm is its checked header. Returns BzOk
// with *out filled, or a result code of the library's table with *detail.
int DecodePicture(FILE* file, const std::string& path, PictureKind kind, const PgmHeader& pgm,
                  HostPixels* out, std::string* detail);

}  // namespace decoding
}  // namespace bzcli

#endif
