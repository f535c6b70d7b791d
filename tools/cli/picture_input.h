// Reads a picture file into a BzBarImage: BMP files through the library's
// loader, PNG, JPEG and binary PGM through stb_image (on Windows: PNG,
// JPEG, GIF and TIFF through the Windows Imaging Component, binary PGM
// through the reader's own code), so that the same decoder serves scans
// and photos.
#ifndef BZDECODE_TOOLS_CLI_PICTURE_INPUT_H
#define BZDECODE_TOOLS_CLI_PICTURE_INPUT_H

#include <string>

#include "bzdecode.h"

namespace bzcli {

// Owns one record and whichever allocator's picture it holds.
class Picture {
public:
    Picture();
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // Replaces the held picture by the one in path. Returns BzOk or a
    // result code of the library's table (see result_codes.h); *detail
    // gets extra words for the message (the decoder's reason, say) or is
    // cleared. On Windows path is UTF-8.
    int Load(const std::string& path, std::string* detail);

    BzBarImage* record() { return &record_; }

private:
    void Release();

    BzBarImage record_;
    // Pixels that the reader's decoders allocated, and the function that
    // frees them; record_.image points at them. Null when the record holds
    // a picture of the library's own loader.
    unsigned char* hostPixels_ = nullptr;
    void (*releaseHostPixels_)(unsigned char*) = nullptr;
};

}  // namespace bzcli

#endif
