// PNG through libpng. libpng reports errors by calling an error function
// that must not return: ours records the message and jumps back to the
// setjmp in DecodePng, whose frame holds no object with a destructor (the
// buffers belong to ReadPng's frame), so the jump skips nothing that needs
// cleaning. Warnings are dropped: libpng prints nothing of its own. The
// rows are read one at a time (interlaced pictures pass by pass) and made
// grey as they come, so only one row of samples is held beside the grey
// picture.
#if defined(BZCLI_HAVE_PNG) && !defined(_WIN32)

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "bzdecode.h"
#include "picture_readers.h"

namespace bzcli {

namespace {

struct PngSource {
    ByteSource* file;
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

void ReadFromSource(png_structp png, png_bytep out, png_size_t length) {
    PngSource* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (source->file->Read(out, length) < length) png_error(png, "the file ends early");
}

// The picture's header after the transforms: 8-bit samples, 1 to 4 of them.
struct PngShape {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool interlaced = false;
    int channels = 0;
    size_t rowBytes = 0;
};

uint8_t GreyOfSamples(const png_byte* p, int channels) {
    switch (channels) {
        case 1: return p[0];
        case 2: return GreyOverWhite(p[0], p[1]);
        case 3: return GreyOfRgb(p[0], p[1], p[2]);
        default: return GreyOverWhite(GreyOfRgb(p[0], p[1], p[2]), p[3]);
    }
}

// Phase 0 reads the header up to the size; phase 1 sets the transforms
// and tells the samples' layout; phase 2 reads the rows into row (room for
// one row of samples), each made grey into grey (width x height bytes).
// Returns 0, or 1 when libpng reported an error (then source->message says
// which). Everything here is plain data, so the long jump is safe.
int DecodePng(png_structp png, png_infop info, PngSource* source, int phase, PngShape* shape,
              png_bytep row, uint8_t* grey) {
    if (setjmp(source->jump) != 0) return 1;
    if (phase == 0) {
        png_set_read_fn(png, source, ReadFromSource);
        // Any size the format allows gets as far as the reader's own check,
        // which refuses it with the same code as every other format.
        png_set_user_limits(png, 0x7FFFFFFFu, 0x7FFFFFFFu);
        png_set_chunk_malloc_max(png, 64u << 20);
        png_read_info(png, info);
        shape->width = png_get_image_width(png, info);
        shape->height = png_get_image_height(png, info);
        shape->interlaced = png_get_interlace_type(png, info) == PNG_INTERLACE_ADAM7;
        return 0;
    }
    if (phase == 1) {
        // Palette and low-bit grey to 8 bits, transparency to an alpha
        // channel, 16-bit samples scaled (not cut) to 8 bits. Interlaced
        // rows come pass by pass, each row of a pass as narrow as the pass.
        png_set_expand(png);
        png_set_scale_16(png);
        png_read_update_info(png, info);
        shape->channels = png_get_channels(png, info);
        shape->rowBytes = png_get_rowbytes(png, info);
        return 0;
    }
    const int passes = shape->interlaced ? PNG_INTERLACE_ADAM7_PASSES : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const png_uint_32 columns = shape->interlaced ? PNG_PASS_COLS(shape->width, pass) : shape->width;
        const png_uint_32 rows = shape->interlaced ? PNG_PASS_ROWS(shape->height, pass) : shape->height;
        if (columns == 0 || rows == 0) continue;  // libpng skips empty passes too
        for (png_uint_32 r = 0; r < rows; ++r) {
            png_read_row(png, row, nullptr);
            const size_t y = shape->interlaced ? PNG_ROW_FROM_PASS_ROW(r, pass) : r;
            uint8_t* out = grey + y * shape->width;
            for (png_uint_32 c = 0; c < columns; ++c) {
                const size_t x = shape->interlaced ? PNG_COL_FROM_PASS_COL(c, pass) : c;
                out[x] = GreyOfSamples(row + size_t{c} * shape->channels, shape->channels);
            }
        }
    }
    png_read_end(png, nullptr);
    return 0;
}

struct PngHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngHandles() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

}  // namespace

int ReadPng(ByteSource* file, GreyImage* image, std::string* detail) {
    PngSource source{file, {0}, {}};
    PngHandles handles;
    handles.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, OnError, OnWarning);
    if (handles.png == nullptr) return BzErrMemory;
    handles.info = png_create_info_struct(handles.png);
    if (handles.info == nullptr) return BzErrMemory;

    auto failure = [&]() {
        *image = GreyImage();
        *detail = std::string("PNG: ") + source.message;
        if (file->cutShort()) return BzErrFileRead;
        return std::strstr(source.message, "memory") != nullptr ? BzErrMemory : BzErrBadHeader;
    };
    PngShape shape;
    if (DecodePng(handles.png, handles.info, &source, 0, &shape, nullptr, nullptr) != 0) return failure();
    // Before libpng makes any buffer of the picture's width.
    int result = CheckPictureSize(shape.width, shape.height, detail);
    if (result != BzOk) return result;
    if (DecodePng(handles.png, handles.info, &source, 1, &shape, nullptr, nullptr) != 0) return failure();
    if (shape.channels < 1 || shape.channels > 4 || shape.rowBytes != size_t{shape.width} * shape.channels) {
        *detail = "PNG: unexpected sample layout";
        return BzErrBadHeader;
    }
    std::vector<png_byte> row;
    try {
        row.resize(shape.rowBytes);
    } catch (const std::bad_alloc&) {
        return BzErrMemory;
    }
    result = MakeGreyImage(shape.width, shape.height, image, detail);
    if (result != BzOk) return result;
    if (DecodePng(handles.png, handles.info, &source, 2, &shape, row.data(), image->pixels.data()) != 0)
        return failure();
    return BzOk;
}

}  // namespace bzcli

#endif
