// JPEG through libjpeg-turbo. Its default error handler prints and exits
// the process: ours keeps the message and jumps back to the setjmp in
// DecodeJpeg, whose frame holds only plain data (the buffers belong to
// ReadJpeg's frame). Warnings print nothing. libjpeg fills whatever the
// data lacks with grey and goes on, so the file counts as cut short when
// it warns that the data stops (at the end of the file, or at a marker
// inside a scan's data), when a component never had a scan, or when a
// progressive file's scans leave some coefficient without its last bits.
// The bytes come from the file a buffer at a time.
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

// Bytes taken from the file at a time.
constexpr size_t kInputBytes = size_t{1} << 16;

struct JpegErrors {
    jpeg_error_mgr manager;  // first, so that the library's pointer is ours too
    std::jmp_buf jump;
    bool cutShort = false;
    unsigned scannedComponents = 0;  // a bit for every component a scan has held
    char message[JMSG_LENGTH_MAX] = {0};
};

// libjpeg's source of bytes, over the file.
struct JpegInput {
    jpeg_source_mgr manager;  // first, so that the library's pointer is ours too
    ByteSource* file;
    JOCTET* buffer;  // kInputBytes
};

JpegInput* InputOf(j_decompress_ptr cinfo) { return reinterpret_cast<JpegInput*>(cinfo->src); }

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    JpegInput* input = InputOf(cinfo);
    size_t got = input->file->ReadUpTo(input->buffer, kInputBytes);
    if (got == 0) {
        // At the end of the file, as libjpeg's own sources do: a warning
        // (which marks the file cut short), then an end marker, so that the
        // decoder ends what it is reading.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        input->buffer[0] = 0xFF;
        input->buffer[1] = JPEG_EOI;
        got = 2;
    }
    input->manager.next_input_byte = input->buffer;
    input->manager.bytes_in_buffer = got;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    if (count <= 0) return;
    JpegInput* input = InputOf(cinfo);
    const size_t skip = static_cast<size_t>(count);
    if (skip <= input->manager.bytes_in_buffer) {
        input->manager.next_input_byte += skip;
        input->manager.bytes_in_buffer -= skip;
        return;
    }
    // Past the buffer: the next fill reads from there, or finds the end.
    input->file->Seek(input->file->position() + (skip - input->manager.bytes_in_buffer));
    input->manager.bytes_in_buffer = 0;
}

[[noreturn]] void OnError(j_common_ptr cinfo) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr cinfo, int level) {
    // level -1 is a warning; libjpeg-turbo reports an early end as one,
    // and data of a scan that stops at a marker.
    if (level < 0 && (cinfo->err->msg_code == JWRN_JPEG_EOF || cinfo->err->msg_code == JWRN_HIT_MARKER)) {
        JpegErrors* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
        errors->cutShort = true;
    }
}

// libjpeg calls this at least once during every scan, with the scan's
// components at hand.
void OnProgress(j_common_ptr common) {
    if (!common->is_decompressor) return;
    j_decompress_ptr cinfo = reinterpret_cast<j_decompress_ptr>(common);
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    if (cinfo->input_scan_number > kMaxScans) {
        std::snprintf(errors->message, sizeof errors->message, "more than %d scans", kMaxScans);
        std::longjmp(errors->jump, 1);
    }
    for (int i = 0; i < cinfo->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
        if (cinfo->cur_comp_info[i] != nullptr && cinfo->cur_comp_info[i]->component_index < 32)
            errors->scannedComponents |= 1u << cinfo->cur_comp_info[i]->component_index;
}

// Whether the scans brought every component and, in a progressive file,
// every coefficient to its full precision (libjpeg decodes what is missing
// as zero: a grey or blurred picture).
bool ScansComplete(j_decompress_ptr cinfo, unsigned scannedComponents) {
    for (int c = 0; c < cinfo->num_components; ++c) {
        if (c < 32 && (scannedComponents & (1u << c)) == 0) return false;
        if (cinfo->progressive_mode && cinfo->coef_bits != nullptr)
            for (int k = 0; k < DCTSIZE2; ++k)
                if (cinfo->coef_bits[c][k] != 0) return false;
    }
    return true;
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
int DecodeJpeg(jpeg_decompress_struct* cinfo, JpegErrors* errors, int phase, JpegShape* shape,
               JSAMPLE* row, uint8_t* grey) {
    if (setjmp(errors->jump) != 0) return 1;
    if (phase == 0) {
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
    // Every scan has been read by now; the progression's record lasts
    // until the decompression is finished.
    if (cinfo->output_scanline < cinfo->output_height || !ScansComplete(cinfo, errors->scannedComponents))
        errors->cutShort = true;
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

int ReadJpeg(ByteSource* file, GreyImage* image, std::string* detail) {
    JpegErrors errors;
    JpegHandle handle;
    handle.cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnError;
    errors.manager.emit_message = OnMessage;
    errors.manager.output_message = [](j_common_ptr) {};
    jpeg_progress_mgr progress;
    progress.progress_monitor = OnProgress;
    std::vector<JOCTET> buffer;
    try {
        buffer.resize(kInputBytes);
    } catch (const std::bad_alloc&) {
        return BzErrMemory;
    }
    JpegInput input;
    input.manager.init_source = InitSource;
    input.manager.fill_input_buffer = FillInputBuffer;
    input.manager.skip_input_data = SkipInputData;
    input.manager.resync_to_restart = jpeg_resync_to_restart;
    input.manager.term_source = TermSource;
    input.manager.next_input_byte = nullptr;
    input.manager.bytes_in_buffer = 0;
    input.file = file;
    input.buffer = buffer.data();
    if (!CreateJpeg(&handle.cinfo, &errors)) return BzErrMemory;
    handle.made = true;
    handle.cinfo.progress = &progress;
    handle.cinfo.src = &input.manager;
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
    if (DecodeJpeg(&handle.cinfo, &errors, 0, &shape, nullptr, nullptr) != 0) return failure();
    // The grey picture is the only buffer of the picture's size.
    int result = MakeGreyImage(shape.width, shape.height, image, detail);
    if (result != BzOk) return result;
    std::vector<JSAMPLE> row;
    try {
        row.resize(size_t{shape.width} * shape.channels);
    } catch (const std::bad_alloc&) {
        return BzErrMemory;
    }
    if (DecodeJpeg(&handle.cinfo, &errors, 1, &shape, row.data(), image->pixels.data()) != 0) {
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
