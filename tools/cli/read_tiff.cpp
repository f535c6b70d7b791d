// TIFF through libtiff: the first page, through its RGBA interface (which
// takes every photometric kind, depth and compression libtiff knows).
// Error and warning handlers are set per file through the open options,
// so that nothing is printed and no process-wide handler is changed; the
// options also bound what libtiff may allocate at once.
#if defined(BZCLI_HAVE_TIFF) && !defined(_WIN32)

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "bzdecode.h"
#include "memory_source.h"
#include "picture_readers.h"

namespace bzcli {

namespace {

struct TiffSource {
    MemorySource file;
    char message[200];  // libtiff's first error
};

tmsize_t ReadFromMemory(thandle_t handle, void* out, tmsize_t length) {
    TiffSource* source = static_cast<TiffSource*>(handle);
    if (length < 0) return 0;
    return static_cast<tmsize_t>(source->file.Read(out, static_cast<size_t>(length)));
}

tmsize_t WriteNothing(thandle_t, void*, tmsize_t) { return 0; }

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    MemorySource& file = static_cast<TiffSource*>(handle)->file;
    const uint64_t base = whence == SEEK_CUR ? file.at : whence == SEEK_END ? file.size : 0;
    // libtiff passes negative offsets for SEEK_CUR and SEEK_END as large
    // unsigned values: the sum wraps as signed arithmetic would.
    file.at = base + offset;
    return file.at;
}

int Close(thandle_t) { return 0; }
toff_t Size(thandle_t handle) { return static_cast<TiffSource*>(handle)->file.size; }
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char* module, const char* format, va_list arguments) {
    TiffSource* source = static_cast<TiffSource*>(user);
    if (source->message[0] == '\0') {
        char text[160];
        std::vsnprintf(text, sizeof text, format, arguments);
        std::snprintf(source->message, sizeof source->message, "%s%s%s", module != nullptr ? module : "",
                      module != nullptr ? ": " : "", text);
    }
    return 1;  // handled: libtiff's own handler prints nothing
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TiffHandles {
    TIFFOpenOptions* options = nullptr;
    TIFF* tiff = nullptr;
    ~TiffHandles() {
        if (tiff != nullptr) TIFFClose(tiff);
        if (options != nullptr) TIFFOpenOptionsFree(options);
    }
};

}  // namespace

int ReadTiff(const uint8_t* bytes, size_t size, GreyImage* image, std::string* detail) {
    TiffSource source{MemorySource{bytes, size}, {0}};
    auto failure = [&](const char* what) {
        *detail = std::string("TIFF: ") + (source.message[0] != '\0' ? source.message : what);
        return source.file.shortRead ? BzErrFileRead : BzErrBadHeader;
    };
    TiffHandles handles;
    handles.options = TIFFOpenOptionsAlloc();
    if (handles.options == nullptr) return BzErrMemory;
    TIFFOpenOptionsSetMaxSingleMemAlloc(handles.options, tmsize_t{1} << 30);
    TIFFOpenOptionsSetErrorHandlerExtR(handles.options, OnError, &source);
    TIFFOpenOptionsSetWarningHandlerExtR(handles.options, OnWarning, &source);
    // "m": no memory mapping, every byte comes through ReadFromMemory.
    handles.tiff = TIFFClientOpenExt("picture", "rm", &source, ReadFromMemory, WriteNothing, Seek,
                                     Close, Size, MapNothing, UnmapNothing, handles.options);
    if (handles.tiff == nullptr) return failure("unreadable header");
    TIFF* tiff = handles.tiff;
    uint32_t width = 0, height = 0;
    if (TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width) != 1 ||
        TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height) != 1)
        return failure("no width or height");
    int result = CheckPictureSize(width, height, detail);
    if (result != BzOk) return result;
    char reason[1024] = {0};
    if (TIFFRGBAImageOK(tiff, reason) != 1) {
        *detail = std::string("TIFF: ") + reason;
        return BzErrBadHeader;
    }
    std::vector<uint32_t> raster;
    try {
        raster.resize(size_t{width} * height);
    } catch (const std::bad_alloc&) {
        return BzErrMemory;
    }
    // Stops at the first damaged strip or tile rather than leaving holes.
    if (TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 1) != 1)
        return failure("unreadable pixels");
    result = MakeGreyImage(width, height, image, detail);
    if (result != BzOk) return result;
    for (size_t i = 0; i < raster.size(); ++i) {
        const uint32_t p = raster[i];
        // The RGBA interface gives colour multiplied by alpha already, so
        // over white it only adds the white that shows through.
        const unsigned alpha = TIFFGetA(p);
        const unsigned grey = GreyOfRgb(TIFFGetR(p), TIFFGetG(p), TIFFGetB(p)) + (255 - alpha);
        image->pixels[i] = static_cast<uint8_t>(grey > 255 ? 255 : grey);
    }
    return BzOk;
}

}  // namespace bzcli

#endif
