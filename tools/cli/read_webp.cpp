// WebP through libwebp: lossy and lossless, with or without alpha; an
// animated file is refused (its first frame needs the demuxer, and a
// still picture is what a reader's users save). libwebp decodes from
// memory, so the file is read whole first, and it decodes the whole
// picture into one RGBA buffer (4 bytes a pixel, within the pixel cap
// checked from the header before it) that is made grey after.
#if defined(BZCLI_HAVE_WEBP) && !defined(_WIN32)

#include <webp/decode.h>

#include <new>
#include <vector>

#include "bzdecode.h"
#include "picture_readers.h"

namespace bzcli {

namespace {

int Failure(VP8StatusCode status, GreyImage* image, std::string* detail) {
    *image = GreyImage();
    switch (status) {
        case VP8_STATUS_NOT_ENOUGH_DATA:
            *detail = "WebP: the data stops before the picture ends";
            return BzErrFileRead;
        case VP8_STATUS_OUT_OF_MEMORY:
            return BzErrMemory;
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            *detail = "WebP: a feature libwebp does not decode";
            return BzErrBadHeader;
        default:
            *detail = "WebP: the picture data is damaged";
            return BzErrBadHeader;
    }
}

}  // namespace

int ReadWebp(ByteSource* source, GreyImage* image, std::string* detail) {
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(source->size()));
    } catch (const std::bad_alloc&) {
        return BzErrMemory;
    }
    source->Seek(0);
    if (source->Read(bytes.data(), bytes.size()) < bytes.size()) {
        *detail = "reading failed part way";
        return BzErrFileRead;
    }
    WebPBitstreamFeatures features;
    const VP8StatusCode probed = WebPGetFeatures(bytes.data(), bytes.size(), &features);
    if (probed != VP8_STATUS_OK) return Failure(probed, image, detail);
    if (features.has_animation) {
        *detail = "an animated WebP: save the frame with the symbol as PNG";
        return BzErrBadHeader;
    }
    // The size is checked before libwebp allocates its buffer for it.
    const int made = MakeGreyImage(features.width, features.height, image, detail);
    if (made != BzOk) return made;
    const size_t pixels = static_cast<size_t>(image->width) * static_cast<size_t>(image->height);
    std::vector<uint8_t> rgba;
    try {
        rgba.resize(4 * pixels);
    } catch (const std::bad_alloc&) {
        *image = GreyImage();
        return BzErrMemory;
    }
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        *image = GreyImage();
        *detail = "WebP: this libwebp does not match the one the reader was built with";
        return BzErrBadHeader;
    }
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = rgba.data();
    config.output.u.RGBA.stride = 4 * image->width;
    config.output.u.RGBA.size = rgba.size();
    const VP8StatusCode status = WebPDecode(bytes.data(), bytes.size(), &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) return Failure(status, image, detail);
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = &rgba[4 * i];
        image->pixels[i] = GreyOverWhite(GreyOfRgb(p[0], p[1], p[2]), p[3]);
    }
    return BzOk;
}

}  // namespace bzcli

#endif
