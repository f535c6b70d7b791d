#ifndef _WIN32

#include "picture_writers.h"

#include <cstdio>  // jpeglib.h needs FILE first
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <unistd.h>
#include <webp/encode.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace readertest {

namespace {

unsigned Maxval(const Samples& s) { return s.maxval > 0 ? unsigned(s.maxval) : (1u << s.bits) - 1; }

unsigned To8(unsigned v, unsigned maxval) { return (v * 255u + maxval / 2) / maxval; }

void PutLe(std::string* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out->push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// File header and a 40-, 56- or 124-byte information header; the caller
// appends masks, palette and pixels. offset is where the pixels start.
std::string BmpHead(int width, int height, int bits, uint32_t compression, uint32_t headerSize,
                    uint32_t offset, uint32_t colours) {
    std::string out = "BM";
    PutLe(&out, 0, 4);  // file size: not needed by readers
    PutLe(&out, 0, 4);
    PutLe(&out, offset, 4);
    PutLe(&out, headerSize, 4);
    PutLe(&out, static_cast<uint32_t>(width), 4);
    PutLe(&out, static_cast<uint32_t>(height), 4);
    PutLe(&out, 1, 2);
    PutLe(&out, static_cast<uint32_t>(bits), 2);
    PutLe(&out, compression, 4);
    PutLe(&out, 0, 4);
    PutLe(&out, 2835, 4);
    PutLe(&out, 2835, 4);
    PutLe(&out, colours, 4);
    PutLe(&out, 0, 4);
    return out;
}

void PngToString(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

std::string WritePng(int width, int height, int bits, int colourType, bool interlaced,
                     const std::vector<std::vector<png_byte>>& rows, const std::vector<uint8_t>* palette,
                     const std::vector<uint8_t>* alphas) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, PngToString, nullptr);
    png_set_IHDR(png, info, width, height, bits, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette != nullptr) {
        std::vector<png_color> colours;
        for (size_t i = 0; i + 2 < palette->size(); i += 3)
            colours.push_back(png_color{(*palette)[i], (*palette)[i + 1], (*palette)[i + 2]});
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
        if (alphas != nullptr && !alphas->empty())
            png_set_tRNS(png, info, alphas->data(), static_cast<int>(alphas->size()), nullptr);
    }
    std::vector<png_bytep> pointers;
    for (const auto& row : rows) pointers.push_back(const_cast<png_bytep>(row.data()));
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

int GifToString(GifFileType* gif, const GifByteType* data, int length) {
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), length);
    return length;
}

}  // namespace

std::vector<uint8_t> ExpectedGrey(const Samples& s) {
    std::vector<uint8_t> grey;
    const unsigned maxval = Maxval(s);
    for (int i = 0; i < s.width * s.height; ++i) {
        const uint16_t* p = s.values.data() + static_cast<size_t>(i) * s.channels;
        unsigned level, alpha = 255;
        if (s.channels <= 2) {
            level = To8(p[0], maxval);
            if (s.channels == 2) alpha = To8(p[1], maxval);
        } else {
            level = (To8(p[0], maxval) + To8(p[1], maxval) + To8(p[2], maxval)) / 3;
            if (s.channels == 4) alpha = To8(p[3], maxval);
        }
        grey.push_back(static_cast<uint8_t>((level * alpha + 255 * (255 - alpha) + 127) / 255));
    }
    return grey;
}

Samples Pattern(int width, int height, int channels, int bits) {
    Samples s;
    s.width = width;
    s.height = height;
    s.channels = channels;
    s.bits = bits;
    const unsigned maxval = (1u << bits) - 1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c)
                s.values.push_back(static_cast<uint16_t>(
                    (static_cast<unsigned>(x * 37 + y * 91 + c * 53) * (maxval / 255 + 1) * 7 + c * 11) % (maxval + 1)));
    return s;
}

std::string EncodePng(const Samples& s, bool interlaced) {
    static const int kTypes[] = {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_GRAY_ALPHA, PNG_COLOR_TYPE_RGB,
                                 PNG_COLOR_TYPE_RGB_ALPHA};
    std::vector<std::vector<png_byte>> rows(s.height);
    for (int y = 0; y < s.height; ++y)
        for (int i = 0; i < s.width * s.channels; ++i) {
            const uint16_t v = s.values[static_cast<size_t>(y) * s.width * s.channels + i];
            if (s.bits == 16) rows[y].push_back(static_cast<png_byte>(v >> 8));
            rows[y].push_back(static_cast<png_byte>(v & 0xFF));
        }
    return WritePng(s.width, s.height, s.bits, kTypes[s.channels - 1], interlaced, rows, nullptr, nullptr);
}

std::string EncodePalettePng(int width, int height, int bits, const std::vector<uint8_t>& palette,
                             const std::vector<uint8_t>& alphas, const std::vector<uint8_t>& indices) {
    std::vector<std::vector<png_byte>> rows(height);
    for (int y = 0; y < height; ++y) {
        rows[y].assign((static_cast<size_t>(width) * bits + 7) / 8, 0);
        for (int x = 0; x < width; ++x) {
            const unsigned index = indices[static_cast<size_t>(y) * width + x];
            const size_t bit = static_cast<size_t>(x) * bits;
            rows[y][bit / 8] |= static_cast<png_byte>(index << (8 - bits - bit % 8));
        }
    }
    return WritePng(width, height, bits, PNG_COLOR_TYPE_PALETTE, false, rows, &palette, &alphas);
}

std::string EncodeJpeg(const Samples& s, int quality, JpegInk ink, JpegScans scans) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(s.width);
    cinfo.image_height = static_cast<JDIMENSION>(s.height);
    cinfo.input_components = s.channels;
    cinfo.in_color_space = s.channels == 1 ? JCS_GRAYSCALE : s.channels == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    // libjpeg marks every CMYK file as Adobe's (inverted) unless told not to.
    if (ink == JpegInk::Plain) cinfo.write_Adobe_marker = FALSE;
    jpeg_scan_info perComponent[4];
    switch (scans) {
        case JpegScans::Interleaved: break;
        case JpegScans::Restarts: cinfo.restart_in_rows = 1; break;
        case JpegScans::Progressive: jpeg_simple_progression(&cinfo); break;
        case JpegScans::OneScanPerComponent:
            for (int c = 0; c < s.channels; ++c) {
                perComponent[c] = jpeg_scan_info{};
                perComponent[c].comps_in_scan = 1;
                perComponent[c].component_index[0] = c;
                perComponent[c].Se = 63;
            }
            cinfo.scan_info = perComponent;
            cinfo.num_scans = s.channels;
            break;
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(s.width) * s.channels);
    for (int y = 0; y < s.height; ++y) {
        for (size_t i = 0; i < row.size(); ++i) {
            const unsigned v = s.values[static_cast<size_t>(y) * row.size() + i];
            row[i] = static_cast<JSAMPLE>(ink == JpegInk::AdobeInverted ? 255 - v : v);
        }
        JSAMPROW pointer = row.data();
        jpeg_write_scanlines(&cinfo, &pointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

std::string EncodeGif(int width, int height, const std::vector<uint8_t>& palette,
                      const std::vector<uint8_t>& indices, int transparent, bool interlaced, int extraFrames) {
    std::string out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, GifToString, &error);
    if (gif == nullptr) return out;
    const int count = static_cast<int>(palette.size() / 3);
    ColorMapObject* map = GifMakeMapObject(count, nullptr);
    for (int i = 0; i < count; ++i)
        map->Colors[i] = GifColorType{palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    for (int frame = 0; frame <= extraFrames; ++frame) {
        if (transparent >= 0) {
            const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(transparent)};
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control);
        }
        EGifPutImageDesc(gif, 0, 0, width, height, interlaced, nullptr);
        static const int kStarts[] = {0, 4, 2, 1}, kSteps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < (interlaced ? 4 : 1); ++pass)
            for (int y = interlaced ? kStarts[pass] : 0; y < height; y += interlaced ? kSteps[pass] : 1) {
                std::vector<GifPixelType> line(indices.begin() + static_cast<size_t>(y) * width,
                                               indices.begin() + static_cast<size_t>(y + 1) * width);
                // Later frames are black: a reader that takes them fails.
                if (frame > 0) line.assign(width, 0);
                EGifPutLine(gif, line.data(), width);
            }
    }
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

std::string EncodeTiff(const Samples& s, int compression, int rowsPerStrip, int orientation) {
    char path[] = "/tmp/bzdecode-tiff-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return std::string();
    close(fd);
    TIFF* tiff = TIFFOpen(path, "w");
    if (tiff == nullptr) return std::string();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(s.width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(s.height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(s.bits));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(s.channels));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, s.channels <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, static_cast<uint16_t>(compression));
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(rowsPerStrip));
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, static_cast<uint16_t>(orientation));
    if (s.channels == 2 || s.channels == 4) {
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    const size_t rowValues = static_cast<size_t>(s.width) * s.channels;
    for (int y = 0; y < s.height; ++y) {
        std::vector<uint8_t> row8;
        std::vector<uint16_t> row16(s.values.begin() + y * rowValues, s.values.begin() + (y + 1) * rowValues);
        for (uint16_t v : row16) row8.push_back(static_cast<uint8_t>(v));
        void* data = s.bits == 16 ? static_cast<void*>(row16.data()) : static_cast<void*>(row8.data());
        TIFFWriteScanline(tiff, data, static_cast<uint32_t>(y), 0);
    }
    TIFFClose(tiff);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::remove(path);
    return bytes;
}

std::string EncodeRgbBmp(const Samples& s, int bits, bool topDown) {
    const bool alpha = s.channels == 4;
    const uint32_t headerSize = alpha ? 124 : 40;
    std::string out = BmpHead(s.width, topDown ? -s.height : s.height, bits, alpha ? 3 : 0, headerSize,
                              14 + headerSize, 0);
    if (alpha) {
        PutLe(&out, 0x00FF0000, 4);
        PutLe(&out, 0x0000FF00, 4);
        PutLe(&out, 0x000000FF, 4);
        PutLe(&out, 0xFF000000, 4);
        out.resize(14 + headerSize, '\0');
    }
    const size_t rowBytes = (static_cast<size_t>(s.width) * bits / 8 + 3) / 4 * 4;
    for (int row = 0; row < s.height; ++row) {
        const int y = topDown ? row : s.height - 1 - row;
        std::string line;
        for (int x = 0; x < s.width; ++x) {
            const uint16_t* p = s.values.data() + (static_cast<size_t>(y) * s.width + x) * s.channels;
            line.push_back(static_cast<char>(p[2]));
            line.push_back(static_cast<char>(p[1]));
            line.push_back(static_cast<char>(p[0]));
            if (bits == 32) line.push_back(static_cast<char>(alpha ? p[3] : 0));
        }
        line.resize(rowBytes, '\0');
        out += line;
    }
    return out;
}

std::string EncodeRleBmp(int width, int height, int bits, const std::vector<uint8_t>& palette,
                         const std::vector<uint8_t>& indices) {
    const uint32_t colours = static_cast<uint32_t>(palette.size());
    std::string out = BmpHead(width, height, bits, bits == 8 ? 1 : 2, 40, 14 + 40 + 4 * colours, colours);
    for (uint8_t v : palette) PutLe(&out, v * 0x010101u, 4);
    for (int row = 0; row < height; ++row) {
        const uint8_t* line = indices.data() + static_cast<size_t>(height - 1 - row) * width;
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 255 && line[x + run] == line[x]) ++run;
            if (run >= 2 || width - x < 3) {  // a run of one index
                out.push_back(static_cast<char>(run));
                out.push_back(static_cast<char>(bits == 8 ? line[x] : line[x] << 4 | line[x]));
                x += run;
                continue;
            }
            // A literal stretch up to the next repeat.
            int n = 1;
            while (x + n < width && n < 255 && (x + n + 1 >= width || line[x + n] != line[x + n + 1])) ++n;
            if (n < 3) n = 3;
            out.push_back('\0');
            out.push_back(static_cast<char>(n));
            std::string packed;
            for (int i = 0; i < n; ++i) {
                if (bits == 8) packed.push_back(static_cast<char>(line[x + i]));
                else if (i % 2 == 0) packed.push_back(static_cast<char>(line[x + i] << 4));
                else packed.back() = static_cast<char>(packed.back() | line[x + i]);
            }
            if (packed.size() % 2 != 0) packed.push_back('\0');
            out += packed;
            x += n;
        }
        out.append("\0\0", 2);  // end of the row
    }
    out.append("\0\1", 2);  // end of the picture
    return out;
}

std::string EncodeBmp565(const Samples& s) {
    std::string out = BmpHead(s.width, s.height, 16, 3, 40, 14 + 40 + 12, 0);
    PutLe(&out, 0xF800, 4);
    PutLe(&out, 0x07E0, 4);
    PutLe(&out, 0x001F, 4);
    const size_t rowBytes = (static_cast<size_t>(s.width) * 2 + 3) / 4 * 4;
    for (int row = 0; row < s.height; ++row) {
        const int y = s.height - 1 - row;
        std::string line;
        for (int x = 0; x < s.width; ++x) {
            const uint16_t* p = s.values.data() + (static_cast<size_t>(y) * s.width + x) * 3;
            PutLe(&line, static_cast<uint32_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3)), 2);
        }
        line.resize(rowBytes, '\0');
        out += line;
    }
    return out;
}

std::string EncodePnm(const Samples& s, int maxval, bool plain) {
    const char magic = s.channels == 1 ? (plain ? '2' : '5') : (plain ? '3' : '6');
    std::string out = std::string("P") + magic + "\n# a test picture\n" + std::to_string(s.width) + " " +
                      std::to_string(s.height) + "\n" + std::to_string(maxval) + "\n";
    for (size_t i = 0; i < s.values.size(); ++i) {
        const uint16_t v = s.values[i];
        if (plain) {
            out += std::to_string(v) + (i % 12 == 11 ? "\n" : " ");
        } else {
            if (maxval > 255) out.push_back(static_cast<char>(v >> 8));
            out.push_back(static_cast<char>(v & 0xFF));
        }
    }
    return out;
}

std::string EncodeWebp(const Samples& s, bool lossless, float quality) {
    std::vector<uint8_t> bytes;
    for (uint16_t v : s.values) bytes.push_back(static_cast<uint8_t>(v));
    uint8_t* out = nullptr;
    size_t size = 0;
    const int stride = s.width * s.channels;
    if (s.channels == 4)
        size = lossless ? WebPEncodeLosslessRGBA(bytes.data(), s.width, s.height, stride, &out)
                        : WebPEncodeRGBA(bytes.data(), s.width, s.height, stride, quality, &out);
    else
        size = lossless ? WebPEncodeLosslessRGB(bytes.data(), s.width, s.height, stride, &out)
                        : WebPEncodeRGB(bytes.data(), s.width, s.height, stride, quality, &out);
    std::string file(reinterpret_cast<const char*>(out), size);
    WebPFree(out);
    return file;
}

RgbFile ReadRgbPng(const std::string& path) {
    RgbFile file;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return file;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return file;
    }
    file.width = static_cast<int>(image.width);
    file.height = static_cast<int>(image.height);
    file.pixels = std::move(pixels);
    return file;
}

}  // namespace readertest

#endif
