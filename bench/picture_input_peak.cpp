// bzdecode_picture_input_peak: the reader tool's picture input on pictures
// at its pixel cap (134217728 pixels), one of every format and layout, and
// on the hostile files that name more: the peak heap of one load beyond
// what the process held before, against the grey picture it makes, and
// the time it takes. Prints a markdown table. The grey picture is the
// reader's one buffer that must grow with the picture: the aim is a peak
// of about 1 x it, at most 2 x.
//
//   bzdecode_picture_input_peak [--folder DIR] [--keep] [--only NAME]
//                               [--heap-counter PATH]
//
// The files are written to DIR (a fresh temporary folder by default) by
// the formats' own libraries, row by row, and removed afterwards unless
// --keep is given (then a later run with the same DIR reuses them). Each
// load runs in a process of its own under the heap interposer
// (heap_counter.c), so every allocation of every library is counted. Not
// run by CI: its figures are for people to read.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>  // jpeglib.h needs FILE first

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bzdecode.h"
#include "heap_counter_lookup.h"
#include "picture_input.h"

namespace {

namespace fs = std::filesystem;
using bzbench::FindHeapCounter;
using bzbench::HeapCounter;

constexpr int kSide = 11585;  // 11585^2 = 134212225, just within the cap

// A level for every pixel, with edges that the compressors cannot make
// vanish but that stay cheap to store: bars and a slow gradient.
uint8_t Level(int64_t x, int64_t y) { return static_cast<uint8_t>(((x / 3) % 2) * 128 + (y / 64) % 128); }

struct File {
    FILE* file;
    explicit File(const std::string& path) : file(std::fopen(path.c_str(), "wb")) {}
    ~File() {
        if (file != nullptr) std::fclose(file);
    }
};

void Le(std::vector<uint8_t>* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Bottom-up BMP of 1, 8 (grey palette) or 24 bits per pixel.
bool WriteBmp(const std::string& path, int64_t width, int64_t height, int bits) {
    File out(path);
    if (out.file == nullptr) return false;
    const int64_t rowBytes = (width * bits + 31) / 32 * 4;
    const uint32_t colours = bits <= 8 ? 1u << bits : 0;
    const uint32_t offset = 14 + 40 + 4 * colours;
    std::vector<uint8_t> head = {'B', 'M'};
    Le(&head, static_cast<uint32_t>(offset + rowBytes * height), 4);
    Le(&head, 0, 4);
    Le(&head, offset, 4);
    Le(&head, 40, 4);
    Le(&head, static_cast<uint32_t>(width), 4);
    Le(&head, static_cast<uint32_t>(height), 4);
    Le(&head, 1, 2);
    Le(&head, static_cast<uint32_t>(bits), 2);
    for (int i = 0; i < 6; ++i) Le(&head, i == 4 ? colours : 0, 4);
    for (uint32_t i = 0; i < colours; ++i) {
        const uint8_t grey = static_cast<uint8_t>(colours == 2 ? i * 255 : i);
        head.insert(head.end(), {grey, grey, grey, 0});
    }
    std::fwrite(head.data(), 1, head.size(), out.file);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes), 0);
    for (int64_t y = height - 1; y >= 0; --y) {
        for (int64_t x = 0; x < width && bits != 1; ++x) {
            const uint8_t level = Level(x, y);
            if (bits == 8) row[x] = level;
            else std::memset(&row[3 * x], level, 3);
        }
        std::fwrite(row.data(), 1, row.size(), out.file);
    }
    return std::ferror(out.file) == 0;
}

// Binary PGM (8 bits), binary PPM (16 bits) or plain PGM.
bool WritePnm(const std::string& path, int64_t width, int64_t height, char magic) {
    File out(path);
    if (out.file == nullptr) return false;
    const int maxval = magic == '6' ? 65535 : 255;
    std::fprintf(out.file, "P%c\n%lld %lld\n%d\n", magic, static_cast<long long>(width),
                 static_cast<long long>(height), maxval);
    std::vector<uint8_t> row;
    for (int64_t y = 0; y < height; ++y) {
        row.clear();
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t level = Level(x, y);
            if (magic == '5') {
                row.push_back(level);
            } else if (magic == '6') {
                for (int c = 0; c < 3; ++c) row.insert(row.end(), {level, static_cast<uint8_t>(c)});
            } else {
                char text[8];
                const int n = std::snprintf(text, sizeof text, "%u ", level);
                row.insert(row.end(), text, text + n);
            }
        }
        if (magic == '2') row.push_back('\n');
        std::fwrite(row.data(), 1, row.size(), out.file);
    }
    return std::ferror(out.file) == 0;
}

// PNG: grey 8-bit, RGB 8-bit or RGBA 16-bit, interlaced on request.
bool WritePng(const std::string& path, int64_t width, int64_t height, int channels, int bits,
              bool interlaced) {
    File out(path);
    if (out.file == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out.file);
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    const int type = channels == 1 ? PNG_COLOR_TYPE_GRAY : channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bits, type,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    const int passes = interlaced ? png_set_interlace_handling(png) : 1;
    const size_t sampleBytes = static_cast<size_t>(bits / 8);
    std::vector<png_byte> row(static_cast<size_t>(width) * channels * sampleBytes);
    for (int pass = 0; pass < passes; ++pass) {
        for (int64_t y = 0; y < height; ++y) {
            for (int64_t x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c)
                    for (size_t b = 0; b < sampleBytes; ++b)
                        row[(x * channels + c) * sampleBytes + b] = c == 3 ? 255 : Level(x, y);
            png_write_row(png, row.data());
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::ferror(out.file) == 0;
}

bool WriteJpeg(const std::string& path, int width, int height, bool progressive) {
    File out(path);
    if (out.file == nullptr) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out.file);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 85, TRUE);
    if (progressive) jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        for (int x = 0; x < width; ++x) std::memset(&row[3 * x], Level(x, cinfo.next_scanline), 3);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::ferror(out.file) == 0;
}

// GIF of a grey palette: one frame of frameWidth x frameHeight on a screen
// of screenWidth x screenHeight.
bool WriteGif(const std::string& path, int screenWidth, int screenHeight, int frameWidth, int frameHeight) {
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (gif == nullptr) return false;
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i) colours[i] = GifColorType{static_cast<GifByteType>(i), static_cast<GifByteType>(i), static_cast<GifByteType>(i)};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    bool ok = EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, frameWidth, frameHeight, false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<size_t>(frameWidth));
    for (int y = 0; ok && y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) line[x] = Level(x, y);
        ok = EGifPutLine(gif, line.data(), frameWidth) == GIF_OK;
    }
    GifFreeMapObject(map);
    return EGifCloseFile(gif, &error) == GIF_OK && ok;
}

// TIFF, RGB or grey, in strips of the library's default size or in one.
bool WriteTiff(const std::string& path, int width, int height, int channels, int compression, bool oneStrip) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w8");
    if (tiff == nullptr) return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, channels);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, channels == 1 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, oneStrip ? static_cast<uint32_t>(height) : TIFFDefaultStripSize(tiff, 0));
    std::vector<uint8_t> row(static_cast<size_t>(width) * channels);
    bool ok = true;
    for (int y = 0; ok && y < height; ++y) {
        for (int x = 0; x < width; ++x) std::memset(&row[static_cast<size_t>(x) * channels], Level(x, y), channels);
        ok = TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) == 1;
    }
    TIFFClose(tiff);
    return ok;
}

struct Case {
    const char* name;
    const char* what;
    int64_t width;   // of the picture the file names (for a GIF, its frame)
    int64_t height;
    std::function<bool(const std::string&)> write;
};

std::vector<Case> Cases() {
    const int s = kSide;
    return {
        {"bmp-8", "8-bit BMP (the library's loader)", s, s, [=](const std::string& p) { return WriteBmp(p, s, s, 8); }},
        {"bmp-24", "24-bit BMP (the tool's reader)", s, s, [=](const std::string& p) { return WriteBmp(p, s, s, 24); }},
        {"bmp-1-over-cap", "1-bit BMP of 46341 x 46340", 46341, 46340,
         [](const std::string& p) { return WriteBmp(p, 46341, 46340, 1); }},
        {"png-grey", "PNG, 8-bit grey", s, s, [=](const std::string& p) { return WritePng(p, s, s, 1, 8, false); }},
        {"png-rgba16-tall", "PNG, 16-bit RGBA, 1 x 134217728", 1, int64_t{1} << 27,
         [](const std::string& p) { return WritePng(p, 1, int64_t{1} << 27, 4, 16, false); }},
        {"png-rgb-interlaced", "PNG, 8-bit RGB, interlaced", s, s,
         [=](const std::string& p) { return WritePng(p, s, s, 3, 8, true); }},
        {"jpeg", "JPEG, colour, baseline", s, s, [=](const std::string& p) { return WriteJpeg(p, s, s, false); }},
        {"jpeg-progressive", "JPEG, colour, progressive", s, s,
         [=](const std::string& p) { return WriteJpeg(p, s, s, true); }},
        {"gif", "GIF", s, s, [=](const std::string& p) { return WriteGif(p, s, s, s, s); }},
        {"gif-frame-over-cap", "GIF, 1 x 1 screen, 65535 x 65535 frame", 65535, 65535,
         [](const std::string& p) { return WriteGif(p, 1, 1, 65535, 65535); }},
        {"tiff-rgb-lzw", "TIFF, RGB, LZW, default strips", s, s,
         [=](const std::string& p) { return WriteTiff(p, s, s, 3, COMPRESSION_LZW, false); }},
        {"tiff-grey-one-strip", "TIFF, grey, deflate, one strip", s, s,
         [=](const std::string& p) { return WriteTiff(p, s, s, 1, COMPRESSION_ADOBE_DEFLATE, true); }},
        {"pgm", "PGM, binary", s, s, [=](const std::string& p) { return WritePnm(p, s, s, '5'); }},
        {"ppm-16", "PPM, binary, 16 bits", s, s, [=](const std::string& p) { return WritePnm(p, s, s, '6'); }},
        {"pgm-plain", "PGM, plain", s, s, [=](const std::string& p) { return WritePnm(p, s, s, '2'); }},
    };
}

// In the child: one load; prints "code peak-bytes seconds".
int LoadOnce(const std::string& path) {
    const HeapCounter counter = FindHeapCounter();
    if (!counter.live) {
        std::fprintf(stderr, "the heap interposer is not loaded\n");
        return 2;
    }
    std::string detail;
    long long peak = 0;
    double seconds = 0;
    int code = 0;
    {
        bzcli::Picture picture;
        const long long before = counter.live();
        counter.resetPeak();
        const auto start = std::chrono::steady_clock::now();
        code = picture.Load(path, &detail);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        peak = counter.peak() - before;
    }
    std::printf("%d %lld %.3f\n", code, peak, seconds);
    return 0;
}

bool RunChild(const std::string& heapCounter, const std::string& path, int* code, double* peak,
              double* seconds) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return false;
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        setenv("LD_PRELOAD", heapCounter.c_str(), 1);
        execl("/proc/self/exe", "bzdecode_picture_input_peak", "--load", path.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    char text[128] = {0};
    size_t have = 0;
    ssize_t n;
    while (have + 1 < sizeof text && (n = read(pipeEnds[0], text + have, sizeof text - 1 - have)) > 0)
        have += static_cast<size_t>(n);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    long long bytes = 0;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text, "%d %lld %lf", code, &bytes, seconds) != 3)
        return false;
    *peak = static_cast<double>(bytes);
    return true;
}

int Usage() {
    std::fprintf(stderr, "usage: bzdecode_picture_input_peak [--folder DIR] [--keep] [--only NAME] "
                         "[--heap-counter PATH]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder, only, heapCounter;
#if defined(BZDECODE_HEAP_COUNTER_PATH)
    heapCounter = BZDECODE_HEAP_COUNTER_PATH;
#endif
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--load" && i + 1 < argc) return LoadOnce(argv[i + 1]);
        if (a == "--folder" && i + 1 < argc) folder = argv[++i];
        else if (a == "--only" && i + 1 < argc) only = argv[++i];
        else if (a == "--heap-counter" && i + 1 < argc) heapCounter = argv[++i];
        else if (a == "--keep") keep = true;
        else return Usage();
    }
    if (heapCounter.empty() || access(heapCounter.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "no heap interposer at '%s' (--heap-counter PATH)\n", heapCounter.c_str());
        return 2;
    }
    const bool madeFolder = folder.empty();
    if (madeFolder) folder = (fs::temp_directory_path() / ("bzdecode-input-peak-" + std::to_string(getpid()))).string();
    fs::create_directories(folder);

    std::printf("| file | picture MB | file MB | code | peak heap MB | x grey | seconds |\n");
    std::printf("| --- | --- | --- | --- | --- | --- | --- |\n");
    for (const Case& c : Cases()) {
        if (!only.empty() && only != c.name) continue;
        const std::string path = folder + "/" + c.name;
        std::error_code error;
        if (!fs::exists(path, error) && !c.write(path)) {
            std::fprintf(stderr, "%s: cannot write the file\n", c.name);
            return 1;
        }
        int code = 0;
        double peak = 0, seconds = 0;
        if (!RunChild(heapCounter, path, &code, &peak, &seconds)) {
            std::printf("| %s | - | - | the load failed | - | - | - |\n", c.what);
            continue;
        }
        const double grey = static_cast<double>(c.width) * static_cast<double>(c.height);
        // A file refused before its picture was made has no ratio to show.
        char ratio[32] = "-";
        if (code == BzOk) std::snprintf(ratio, sizeof ratio, "%.2f", peak / grey);
        std::printf("| %s | %.0f | %.0f | %d | %.0f | %s | %.2f |\n", c.what, grey / 1e6,
                    static_cast<double>(fs::file_size(path, error)) / 1e6, code, peak / 1e6, ratio, seconds);
        std::fflush(stdout);
        if (!keep) fs::remove(path, error);
    }
    if (madeFolder && !keep) fs::remove_all(folder);
    return 0;
}
