// Reads a picture file into a BzBarImage. BMP files go through the
// library's loader first, and through the tool's own BMP reader when the
// loader refuses them (16, 24 or 32 bits, run-length encoding, top-down
// rows); PNG, JPEG, GIF and TIFF through libpng, libjpeg-turbo, giflib and
// libtiff (the Windows Imaging Component on Windows); PBM, PGM and PPM
// through the tool's own reader. The kind follows from the file's first
// bytes, never from its name. "-" is standard input, read once.
#ifndef BZDECODE_TOOLS_CLI_PICTURE_INPUT_H
#define BZDECODE_TOOLS_CLI_PICTURE_INPUT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "bzdecode.h"
#include "grey_image.h"

namespace bzcli {

enum class PictureKind { Bmp, Png, Jpeg, Pnm, Gif, Tiff, Unknown };

// The kind from the first bytes of a file (at least 8 when it has them).
PictureKind KindFromSignature(const uint8_t* head, size_t length);

// "BMP, PNG, JPEG, GIF, TIFF or Netpbm (PBM, PGM, PPM)": the kinds this
// build reads.
std::string ReadableKinds();

// Decodes a whole file held in memory by the reader for its kind (BMP by
// the tool's own reader). Returns BzOk with *image filled, or a code of the
// library's table with *detail saying what is wrong and what to do.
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
    // words that explain a failure, or is cleared. On Windows path is UTF-8.
    int Load(const std::string& path, std::string* detail);

    BzBarImage* record() { return &record_; }

private:
    void Release();
    int Hold(int result);  // puts grey_ into the record after a successful decode

    BzBarImage record_;
    // A picture that the tool's readers made; record_.image points into it
    // when it is not empty. Otherwise the record's picture, if any, is the
    // library loader's.
    GreyImage grey_;
};

}  // namespace bzcli

#endif
