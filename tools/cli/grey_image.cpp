#include "grey_image.h"

#include <new>

#include "bzdecode.h"

namespace bzcli {

int CheckPictureSize(int64_t width, int64_t height, std::string* detail) {
    if (width <= 0 || height <= 0) {
        *detail = "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels";
        return BzErrImageSize;
    }
    // Each factor is checked before the product, so it cannot overflow.
    if (width > kMaxPixels || height > kMaxPixels || width * height > kMaxPixels) {
        *detail = "the picture is " + std::to_string(width) + " x " + std::to_string(height) +
                  " pixels; the reader takes at most " + std::to_string(kMaxPixels) +
                  " pixels: scale it down first";
        return BzErrImageSize;
    }
    return BzOk;
}

int MakeGreyImage(int64_t width, int64_t height, GreyImage* image, std::string* detail) {
    const int result = CheckPictureSize(width, height, detail);
    if (result != BzOk) return result;
    try {
        image->pixels.assign(static_cast<size_t>(width * height), 255);
    } catch (const std::bad_alloc&) {
        return BzErrMemory;
    }
    image->width = static_cast<int32_t>(width);
    image->height = static_cast<int32_t>(height);
    return BzOk;
}

}  // namespace bzcli
