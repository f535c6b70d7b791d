// Reads a picture file into a BzBarImage. BMP files go through the
// library's loader first, and through the tool's own BMP reader when the
// loader refuses them (16, 24 or 32 bits, run-length encoding, top-down
// rows); PNG, JPEG, GIF and TIFF through libpng, libjpeg-turbo, giflib and
// libtiff (the Windows Imaging Component on Windows); PBM, PGM and PPM
// through the tool's own reader. The kind follows from the file's first
// bytes, never from its name. "-" is standard input, read once. Every
// interface that reads picture files (the tool, the Python module) reads
// them through Picture::Load, so that a file gives the same picture, code
// and words in each.
#ifndef BZDECODE_TOOLS_CLI_PICTURE_INPUT_H
#define BZDECODE_TOOLS_CLI_PICTURE_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "byte_source.h"
#include "bzdecode.h"
#include "grey_image.h"

namespace bzcli {

enum class PictureKind { Bmp, Png, Jpeg, Pnm, Gif, Tiff, Webp, Unknown };

// Bytes of a file's start that tell its kind.
constexpr size_t kSignatureBytes = 12;

// The kind from the first bytes of a file (kSignatureBytes when it has
// them).
PictureKind KindFromSignature(const uint8_t* head, size_t length);

// The name of a picture or document format that no build of the reader
// reads ("JPEG 2000", "HEIF or AVIF", "PDF" ...) from a file's first bytes,
// so that a refusal can name it; null for any other file.
const char* UnreadFormatName(const uint8_t* head, size_t length);

// "BMP, PNG, JPEG, GIF, TIFF, WebP or Netpbm (PBM, PGM, PPM)": the kinds
// this build reads.
std::string ReadableKinds();

// Decodes a file from its start by the reader for its kind (BMP by the
// tool's own reader). Returns BzOk with *image filled, or a code of the
// library's table with *detail saying what is wrong and what to do:
// BzErrFileRead for an empty file, BzErrBadHeader for one of no kind this
// build reads.
int DecodePicture(ByteSource* source, GreyImage* image, std::string* detail);

// DecodePicture on a whole file held in memory.
int DecodePictureBytes(const uint8_t* bytes, size_t size, GreyImage* image, std::string* detail);

// Owns one record and whichever allocator's picture it holds.
class Picture {
public:
    Picture();
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Replaces the held picture by the one in path ("-": standard input,
    // which the caller reads through this only once). Returns BzOk or a
    // code of the library's table (see result_codes.h); *detail gets the
    // words that explain a failure, or is cleared. A folder or a file that
    // cannot be opened is BzErrFileOpen; a file larger than kMaxFileBytes,
    // or a BMP whose header names more than kMaxPixels, BzErrImageSize
    // before anything is decoded. A regular file is read as the reader for
    // its kind asks; standard input, a pipe or a device whole first. On
    // Windows path is UTF-8.
    int Load(const std::string& path, std::string* detail);

    BzBarImage* record() { return &record_; }

private:
    void Release();
    int Hold(int result);  // puts grey_ into the record after a successful decode
    int LoadWhole(FILE* file, std::string* detail);  // a file that cannot seek

    BzBarImage record_;
    // A picture that the tool's readers made; record_.image points into it
    // when it is not empty. Otherwise the record's picture, if any, is the
    // library loader's.
    GreyImage grey_;
};

}  // namespace bzcli

#endif
