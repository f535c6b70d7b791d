// JPEG through libjpeg-turbo. Its default error handler prints and exits
// the process: ours keeps the message and jumps back to the setjmp in
// DecodeJpeg, whose frame holds only plain data (the buffers belong to
// ReadJpeg's frame). Warnings print nothing; the one that says the data
// stops early makes the file count as cut short, since libjpeg would
// otherwise fill the rest of the picture with grey.
#if defined(BZCLI_HAVE_JPEG) && !defined(_WIN32)

#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "bzdecode.h"
#include "picture_readers.h"

namespace bzcli {

namespace {

// Progressive files may hold any number of scans, each a pass over the
// whole picture; real ones have about ten.
constexpr int kMaxScans = 500;

struct JpegErrors {
    jpeg_error_mgr manager;  // first, so that the library's pointer is ours too
    std::jmp_buf jump;
    bool cutShort = false;
    char message[JMSG_LENGTH_MAX] = {0};
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    // level -1 is a warning; libjpeg-turbo reports an early end as one.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        JpegErrors* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
        errors->cutShort = true;
    }
}

void OnProgress(j_common_ptr cinfo) {
    if (cinfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
        JpegErrors* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxScans);
        std::longjmp(errors->jump, 1);
    }
}

struct JpegShape {
    JDIMENSION width = 0;
    JDIMENSION height = 0;
    int channels = 0;
    bool cmyk = false;
    bool adobe = false;  // Adobe's files store CMYK inverted
};

uint8_t GreyOfSamples(const JSAMPLE* p, const JpegShape& shape) {
    if (shape.channels == 1) return p[0];
    if (shape.channels == 3) return GreyOfRgb(p[0], p[1], p[2]);
    // CMYK: red is (1 - C)(1 - K), and so on; in Adobe's inverted files a
    // stored sample already is 1 minus the ink.
    unsigned c = p[0], m = p[1], y = p[2], k = p[3];
    if (!shape.adobe) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    return GreyOfRgb(c * k / 255, m * k / 255, y * k / 255);
}

// Phase 0 reads the header and chooses the output colours; phase 1 reads
// the rows one by one into row (room for one row of samples) and makes
// each grey in grey (width x height bytes). Returns 0, or 1 after an error
// of libjpeg.
int DecodeJpeg(jpeg_decompress_struct* cinfo, JpegErrors* errors, int phase, const uint8_t* bytes,
               size_t size, JpegShape* shape, JSAMPLE* row, uint8_t* grey) {
    if (setjmp(errors->jump) != 0) return 1;
    if (phase == 0) {
        jpeg_mem_src(cinfo, bytes, static_cast<unsigned long>(size));
        jpeg_read_header(cinfo, TRUE);
        shape->cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
        shape->adobe = cinfo->saw_Adobe_marker != 0;
        cinfo->out_color_space = cinfo->jpeg_color_space == JCS_GRAYSCALE ? JCS_GRAYSCALE
                                 : shape->cmyk                             ? JCS_CMYK
                                                                           : JCS_RGB;
        shape->width = cinfo->image_width;
        shape->height = cinfo->image_height;
        shape->channels = cinfo->out_color_space == JCS_GRAYSCALE ? 1 : shape->cmyk ? 4 : 3;
        return 0;
    }
    jpeg_start_decompress(cinfo);
    // The buffers were sized for the components chosen in phase 0.
    if (cinfo->output_components != shape->channels || cinfo->output_width != shape->width ||
        cinfo->output_height != shape->height) {
        std::snprintf(errors->message, sizeof errors->message, "unexpected output layout");
        return 1;
    }
    while (cinfo->output_scanline < cinfo->output_height) {
        uint8_t* out = grey + size_t{cinfo->output_scanline} * shape->width;
        JSAMPROW rows[1] = {row};
        if (jpeg_read_scanlines(cinfo, rows, 1) != 1) break;
        for (JDIMENSION x = 0; x < shape->width; ++x) out[x] = GreyOfSamples(row + size_t{x} * shape->channels, *shape);
    }
    jpeg_finish_decompress(cinfo);
    return 0;
}

// jpeg_create_decompress reports a failed allocation through error_exit.
bool CreateJpeg(jpeg_decompress_struct* cinfo, JpegErrors* errors) {
    if (setjmp(errors->jump) != 0) return false;
    jpeg_create_decompress(cinfo);
    return true;
}

struct JpegHandle {
    jpeg_decompress_struct cinfo;
    bool made = false;
    ~JpegHandle() {
        if (made) jpeg_destroy_decompress(&cinfo);
    }
};

}  // namespace

int ReadJpeg(const uint8_t* bytes, size_t size, GreyImage* image, std::string* detail) {
    JpegErrors errors;
    JpegHandle handle;
    handle.cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.emit_message = OnMessage;
    errors.manager.output_message = [](j_common_ptr) {};
    jpeg_progress_mgr progress;
    progress.progress_monitor = OnProgress;
    if (!CreateJpeg(&handle.cinfo, &errors)) return BzErrMemory;
    handle.made = true;
    handle.cinfo.progress = &progress;
    // The whole-picture buffers of progressive files stay below 1 GiB.
    handle.cinfo.mem->max_memory_to_use = 1L << 30;

    // At the end of the data libjpeg warns, then reads an end marker: any
    // error after that warning comes from the missing rest of the file.
    auto failure = [&]() {
        *detail = std::string("JPEG: ") + errors.message;
        if (errors.manager.msg_code == JERR_OUT_OF_MEMORY) return BzErrMemory;
        return errors.cutShort ? BzErrFileRead : BzErrBadHeader;
    };
    JpegShape shape;
    if (DecodeJpeg(&handle.cinfo, &errors, 0, bytes, size, &shape, nullptr, nullptr) != 0) return failure();
    // The grey picture is the only buffer of the picture's size.
    int result = MakeGreyImage(shape.width, shape.height, image, detail);
    if (result != BzOk) return result;
    std::vector<JSAMPLE> row;
    try {
        row.resize(size_t{shape.width} * shape.channels);
    } catch (const std::bad_alloc&) {
        return BzErrMemory;
    }
    if (DecodeJpeg(&handle.cinfo, &errors, 1, bytes, size, &shape, row.data(), image->pixels.data()) != 0) {
        *image = GreyImage();
        return failure();
    }
    if (errors.cutShort) {
        *image = GreyImage();
        *detail = "JPEG: the compressed data stops before the end of the picture";
        return BzErrFileRead;
    }
    return BzOk;
}

}  // namespace bzcli

#endif
