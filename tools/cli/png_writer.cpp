#if defined(BZCLI_HAVE_PNG) && !defined(_WIN32)

#include "png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "file_names.h"

namespace bzcli {

std::string WritePng(const std::string& path, const RgbPicture& picture) {
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.pixels.size() != 3 * static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height))
        return "the picture has no pixels";
    errno = 0;
    FILE* file = OpenFile(path, "wb");
    if (file == nullptr) return std::strerror(errno != 0 ? errno : EIO);
    // libpng's simplified writer reports through the image's message and
    // never jumps out of this frame.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    std::string failure;
    if (!png_image_write_to_stdio(&image, file, 0, picture.pixels.data(), 3 * picture.width, nullptr))
        failure = image.message[0] != '\0' ? image.message : "libpng could not write it";
    png_image_free(&image);
    errno = 0;
    const bool flushed = std::fflush(file) == 0;
    const int flushError = errno;
    const bool closed = std::fclose(file) == 0;
    if (failure.empty() && (!flushed || !closed)) failure = std::strerror(flushError != 0 ? flushError : EIO);
    if (!failure.empty()) std::remove(path.c_str());
    return failure;
}

}  // namespace bzcli

#endif
