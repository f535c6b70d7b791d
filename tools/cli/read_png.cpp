// PNG through libpng. libpng reports errors by calling an error function
// that must not return: ours records the message and jumps back to the
// setjmp in DecodePng, whose frame holds no object with a destructor (the
// buffers belong to ReadPng's frame), so the jump skips nothing that needs
// cleaning. Warnings are dropped: libpng prints nothing of its own.
#if defined(BZCLI_HAVE_PNG) && !defined(_WIN32)

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "bzdecode.h"
#include "memory_source.h"
#include "picture_readers.h"

namespace bzcli {

namespace {

struct PngSource {
    MemorySource file;
    char message[200];  // libpng's last error
    std::jmp_buf jump;
};

PngSource* SourceOf(png_structp png) { return static_cast<PngSource*>(png_get_error_ptr(png)); }

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    PngSource* source = SourceOf(png);
    std::snprintf(source->message, sizeof source->message, "%s", message != nullptr ? message : "");
    std::longjmp(source->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadFromMemory(png_structp png, png_bytep out, png_size_t length) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->file.Read(out, length) < length) png_error(png, "the file ends early");
}

// The picture's header after the transforms: 8-bit samples, 1 to 4 of them.
struct PngShape {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
    size_t rowBytes = 0;
};

// Reads the header (phase 0) or the pixels into rows (phase 1). Returns 0,
// or 1 when libpng reported an error (then source->message says which).
// Everything here is plain data, so the long jump is safe.
int DecodePng(png_structp png, png_infop info, PngSource* source, int phase, PngShape* shape,
              png_bytepp rows) {
    if (setjmp(source->jump) != 0) return 1;
    if (phase == 0) {
        png_set_read_fn(png, source, ReadFromMemory);
        // The reader's own limits, checked by libpng before it allocates.
        png_set_user_limits(png, static_cast<png_uint_32>(kMaxPixels), static_cast<png_uint_32>(kMaxPixels));
        png_set_chunk_malloc_max(png, 64u << 20);
        png_read_info(png, info);
        // Palette and low-bit grey to 8 bits, transparency to an alpha
        // channel, 16-bit samples scaled (not cut) to 8 bits.
        png_set_expand(png);
        png_set_scale_16(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        shape->width = png_get_image_width(png, info);
        shape->height = png_get_image_height(png, info);
        shape->channels = png_get_channels(png, info);
        shape->rowBytes = png_get_rowbytes(png, info);
        return 0;
    }
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return 0;
}

uint8_t GreyOfSamples(const png_byte* p, int channels) {
    switch (channels) {
        case 1: return p[0];
        case 2: return GreyOverWhite(p[0], p[1]);
        case 3: return GreyOfRgb(p[0], p[1], p[2]);
        default: return GreyOverWhite(GreyOfRgb(p[0], p[1], p[2]), p[3]);
    }
}

struct PngHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngHandles() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

}  // namespace

int ReadPng(const uint8_t* bytes, size_t size, GreyImage* image, std::string* detail) {
    PngSource source{MemorySource{bytes, size}, {0}, {}};
    PngHandles handles;
    handles.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    if (handles.png == nullptr) return BzErrMemory;
    handles.info = png_create_info_struct(handles.png);
    if (handles.info == nullptr) return BzErrMemory;

    auto failure = [&]() {
        *detail = std::string("PNG: ") + source.message;
        if (source.file.shortRead) return BzErrFileRead;
        return std::strstr(source.message, "memory") != nullptr ? BzErrMemory : BzErrBadHeader;
    };
    PngShape shape;
    if (DecodePng(handles.png, handles.info, &source, 0, &shape, nullptr) != 0) return failure();
    int result = CheckPictureSize(shape.width, shape.height, detail);
    if (result != BzOk) return result;
    if (shape.channels < 1 || shape.channels > 4 || shape.rowBytes != size_t{shape.width} * shape.channels) {
        *detail = "PNG: unexpected sample layout";
        return BzErrBadHeader;
    }
    std::vector<png_byte> samples;
    std::vector<png_bytep> rows;
    try {
        samples.resize(shape.rowBytes * shape.height);
        rows.resize(shape.height);
    } catch (const std::bad_alloc&) {
        return BzErrMemory;
    }
    for (png_uint_32 y = 0; y < shape.height; ++y) rows[y] = samples.data() + y * shape.rowBytes;
    if (DecodePng(handles.png, handles.info, &source, 1, &shape, rows.data()) != 0) return failure();

    result = MakeGreyImage(shape.width, shape.height, image, detail);
    if (result != BzOk) return result;
    const size_t count = size_t{shape.width} * shape.height;
    for (size_t i = 0; i < count; ++i)
        image->pixels[i] = GreyOfSamples(samples.data() + i * shape.channels, shape.channels);
    return BzOk;
}

}  // namespace bzcli

#endif
