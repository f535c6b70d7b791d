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

// Phase 0 reads the header and chooses the output colours; phase 1 reads
// the rows into samples. Returns 0, or 1 after an error of libjpeg.
int DecodeJpeg(jpeg_decompress_struct* cinfo, JpegErrors* errors, int phase, const uint8_t* bytes,
               size_t size, JpegShape* shape, JSAMPLE* samples) {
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
        return 0;
    }
    jpeg_start_decompress(cinfo);
    shape->channels = cinfo->output_components;
    const size_t rowBytes = size_t{shape->width} * shape->channels;
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = samples + size_t{cinfo->output_scanline} * rowBytes;
        jpeg_read_scanlines(cinfo, &row, 1);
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
    if (DecodeJpeg(&handle.cinfo, &errors, 0, bytes, size, &shape, nullptr) != 0) return failure();
    int result = CheckPictureSize(shape.width, shape.height, detail);
    if (result != BzOk) return result;
    const int channels = shape.cmyk ? 4 : handle.cinfo.out_color_space == JCS_GRAYSCALE ? 1 : 3;
    std::vector<JSAMPLE> samples;
    try {
        samples.resize(size_t{shape.width} * shape.height * channels);
    } catch (const std::bad_alloc&) {
        return BzErrMemory;
    }
    if (DecodeJpeg(&handle.cinfo, &errors, 1, bytes, size, &shape, samples.data()) != 0) return failure();
    if (shape.channels != channels) {
        *detail = "JPEG: unexpected number of colour components";
        return BzErrBadHeader;
    }
    if (errors.cutShort) {
        *detail = "JPEG: the compressed data stops before the end of the picture";
        return BzErrFileRead;
    }
    result = MakeGreyImage(shape.width, shape.height, image, detail);
    if (result != BzOk) return result;
    const size_t count = size_t{shape.width} * shape.height;
    for (size_t i = 0; i < count; ++i) image->pixels[i] = GreyOfSamples(samples.data() + i * channels, shape);
    return BzOk;
}

}  // namespace bzcli

#endif
