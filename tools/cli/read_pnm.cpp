// The tool's own Netpbm reader: PBM (P1, P4), PGM (P2, P5) and PPM (P3,
// P6), maxval 1 to 65535 (two bytes a sample, most significant first,
// above 255). Every number is checked against overflow and every sample
// against maxval, so a damaged file is refused rather than guessed at.
// The samples are read in order, a piece of a row at a time.
#include <algorithm>
#include <new>
#include <vector>

#include "bzdecode.h"
#include "picture_readers.h"

namespace bzcli {

namespace {

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Skips blanks and '#' comments. False when the file ends first.
bool SkipBlanks(ByteSource* in) {
    for (;;) {
        int c = in->Peek();
        if (c < 0) return false;
        if (c == '#') {
            while ((c = in->Peek()) >= 0 && c != '\n' && c != '\r') in->Next();
        } else if (IsBlank(c)) {
            in->Next();
        } else {
            return true;
        }
    }
}

// A decimal number after blanks, at most limit. Returns BzOk, BzErrFileRead
// at the end of the file, or BzErrBadHeader.
int ReadNumber(ByteSource* in, uint32_t limit, uint32_t* value) {
    if (!SkipBlanks(in)) return BzErrFileRead;
    uint64_t n = 0;
    bool digits = false;
    for (int c = in->Peek(); c >= '0' && c <= '9'; c = in->Peek()) {
        n = n * 10 + static_cast<unsigned>(c - '0');
        if (n > limit) return BzErrBadHeader;
        in->Next();
        digits = true;
    }
    if (!digits) return BzErrBadHeader;
    *value = static_cast<uint32_t>(n);
    return BzOk;
}

struct Format {
    char magic;
    bool plain;     // samples as decimal text
    int channels;   // 1 or 3
    bool bitmap;    // PBM: no maxval, 1 is black
};

constexpr Format kFormats[] = {
    {'1', true, 1, true},   {'2', true, 1, false},  {'3', true, 3, false},
    {'4', false, 1, true},  {'5', false, 1, false}, {'6', false, 3, false},
};

int Refuse(int code, const char* what, std::string* detail) {
    *detail = code == BzErrFileRead ? std::string("the Netpbm file stops ") + what
                                    : std::string("unusable Netpbm file: ") + what;
    return code;
}

// Binary samples: pieces of a row at a time, so that a wide picture needs
// no row buffer of its size.
int ReadBinarySamples(ByteSource* in, const Format& format, uint32_t maxval, GreyImage* image,
                      std::string* detail) {
    constexpr int64_t kPiecePixels = 1 << 14;  // a multiple of 8: PBM pieces start on a byte
    const int channels = format.channels;
    const size_t sampleBytes = maxval > 255 ? 2 : 1;
    const int64_t width = image->width;
    std::vector<uint8_t> piece;
    try {
        piece.resize(static_cast<size_t>(std::min(kPiecePixels, width)) * channels * sampleBytes);
    } catch (const std::bad_alloc&) {
        return BzErrMemory;
    }
    for (int64_t y = 0; y < image->height; ++y) {
        uint8_t* out = image->pixels.data() + y * width;
        for (int64_t x0 = 0; x0 < width; x0 += kPiecePixels) {
            const int64_t count = std::min(kPiecePixels, width - x0);
            const size_t bytes = format.bitmap ? static_cast<size_t>((count + 7) / 8)
                                               : static_cast<size_t>(count) * channels * sampleBytes;
            if (in->Read(piece.data(), bytes) < bytes)
                return Refuse(BzErrFileRead, "before its last sample", detail);
            const uint8_t* p = piece.data();
            for (int64_t x = 0; x < count; ++x) {
                if (format.bitmap) {
                    out[x0 + x] = ((p[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
                    continue;
                }
                unsigned levels[3] = {0, 0, 0};
                for (int c = 0; c < channels; ++c) {
                    const uint8_t* s = p + (x * channels + c) * static_cast<int64_t>(sampleBytes);
                    const uint32_t v = sampleBytes == 2 ? uint32_t{s[0]} << 8 | s[1] : s[0];
                    if (v > maxval) return Refuse(BzErrBadHeader, "a sample above maxval", detail);
                    levels[c] = ScaleSample(v, maxval);
                }
                out[x0 + x] = channels == 3 ? GreyOfRgb(levels[0], levels[1], levels[2])
                                            : static_cast<uint8_t>(levels[0]);
            }
        }
    }
    return BzOk;
}

int ReadPlainSamples(ByteSource* in, const Format& format, uint32_t maxval, GreyImage* image,
                     std::string* detail) {
    const int channels = format.channels;
    for (uint8_t& pixel : image->pixels) {
        unsigned levels[3] = {0, 0, 0};
        for (int c = 0; c < channels; ++c) {
            if (format.bitmap) {  // plain PBM digits need no blanks between them
                if (!SkipBlanks(in)) return Refuse(BzErrFileRead, "before its last sample", detail);
                const int digit = in->Next();
                if (digit != '0' && digit != '1')
                    return Refuse(BzErrBadHeader, "a PBM sample other than 0 or 1", detail);
                levels[c] = digit == '1' ? 0 : 255;
                continue;
            }
            uint32_t v = 0;
            const int result = ReadNumber(in, maxval, &v);
            if (result != BzOk)
                return Refuse(result, result == BzErrFileRead ? "before its last sample"
                                                              : "a sample above maxval or not a number",
                              detail);
            levels[c] = ScaleSample(v, maxval);
        }
        pixel = channels == 3 ? GreyOfRgb(levels[0], levels[1], levels[2]) : static_cast<uint8_t>(levels[0]);
    }
    return BzOk;
}

}  // namespace

int ReadPnm(ByteSource* in, GreyImage* image, std::string* detail) {
    uint8_t magic[2] = {0, 0};
    const size_t got = in->ReadUpTo(magic, 2);
    const Format* format = nullptr;
    if (got == 2 && magic[0] == 'P')
        for (const Format& f : kFormats)
            if (magic[1] == f.magic) format = &f;
    if (format == nullptr) return Refuse(BzErrBadHeader, "not P1 to P6", detail);

    uint32_t width = 0, height = 0, maxval = 1;
    int result = ReadNumber(in, 0x7FFFFFFF, &width);
    if (result == BzOk) result = ReadNumber(in, 0x7FFFFFFF, &height);
    if (result == BzOk && !format->bitmap) result = ReadNumber(in, 65535, &maxval);
    if (result != BzOk) return Refuse(result, result == BzErrFileRead ? "inside its header" : "bad header", detail);
    if (maxval == 0) return Refuse(BzErrBadHeader, "maxval 0", detail);
    // One blank ends the header of a binary file; plain samples skip blanks.
    if (!format->plain) {
        const int blank = in->Next();
        if (blank < 0) return Refuse(BzErrFileRead, "before its samples", detail);
        if (!IsBlank(blank)) return Refuse(BzErrBadHeader, "no blank after the header", detail);
    }
    result = CheckPictureSize(width, height, detail);
    if (result != BzOk) return result;
    // Both sizes are below 2^31, so no product below overflows 64 bits.
    const uint64_t pixels = uint64_t{width} * height;
    const uint64_t sampleBytes = maxval > 255 ? 2 : 1;
    const uint64_t rowBytes = format->bitmap ? (uint64_t{width} + 7) / 8
                                             : uint64_t{width} * format->channels * sampleBytes;
    // A plain sample takes at least one byte: the size is checked against
    // the file before any pixel buffer is made.
    const uint64_t leastBytes = format->plain ? pixels * format->channels : rowBytes * height;
    if (leastBytes > in->size() - in->position())
        return Refuse(BzErrFileRead, "before its last sample", detail);
    result = MakeGreyImage(width, height, image, detail);
    if (result != BzOk) return result;
    result = format->plain ? ReadPlainSamples(in, *format, maxval, image, detail)
                           : ReadBinarySamples(in, *format, maxval, image, detail);
    if (result != BzOk) *image = GreyImage();
    return result;
}

}  // namespace bzcli
