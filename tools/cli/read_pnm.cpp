// The tool's own Netpbm reader: PBM (P1, P4), PGM (P2, P5) and PPM (P3,
// P6), maxval 1 to 65535 (two bytes a sample, most significant first,
// above 255). Every number is checked against overflow and every sample
// against maxval, so a damaged file is refused rather than guessed at.
#include "bzdecode.h"
#include "picture_readers.h"

namespace bzcli {

namespace {

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Reads bytes from a position that only moves forwards.
struct Cursor {
    const uint8_t* bytes;
    size_t size;
    size_t at;
};

// Skips blanks and '#' comments. False when the file ends first.
bool SkipBlanks(Cursor* in) {
    while (in->at < in->size) {
        const uint8_t c = in->bytes[in->at];
        if (c == '#') {
            while (in->at < in->size && in->bytes[in->at] != '\n' && in->bytes[in->at] != '\r') ++in->at;
        } else if (IsBlank(c)) {
            ++in->at;
        } else {
            return true;
        }
    }
    return false;
}

// A decimal number after blanks, at most limit. Returns BzOk, BzErrFileRead
// at the end of the file, or BzErrBadHeader.
int ReadNumber(Cursor* in, uint32_t limit, uint32_t* value) {
    if (!SkipBlanks(in)) return BzErrFileRead;
    uint64_t n = 0;
    const size_t start = in->at;
    while (in->at < in->size && in->bytes[in->at] >= '0' && in->bytes[in->at] <= '9') {
        n = n * 10 + (in->bytes[in->at] - '0');
        if (n > limit) return BzErrBadHeader;
        ++in->at;
    }
    if (in->at == start) return BzErrBadHeader;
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

}  // namespace

int ReadPnm(const uint8_t* bytes, size_t size, GreyImage* image, std::string* detail) {
    const Format* format = nullptr;
    if (size >= 2 && bytes[0] == 'P')
        for (const Format& f : kFormats)
            if (bytes[1] == f.magic) format = &f;
    if (format == nullptr) return Refuse(BzErrBadHeader, "not P1 to P6", detail);

    Cursor in{bytes, size, 2};
    uint32_t width = 0, height = 0, maxval = 1;
    int result = ReadNumber(&in, 0x7FFFFFFF, &width);
    if (result == BzOk) result = ReadNumber(&in, 0x7FFFFFFF, &height);
    if (result == BzOk && !format->bitmap) result = ReadNumber(&in, 65535, &maxval);
    if (result != BzOk) return Refuse(result, result == BzErrFileRead ? "inside its header" : "bad header", detail);
    if (maxval == 0) return Refuse(BzErrBadHeader, "maxval 0", detail);
    // One blank ends the header of a binary file; plain samples skip blanks.
    if (!format->plain) {
        if (in.at >= size) return Refuse(BzErrFileRead, "before its samples", detail);
        if (!IsBlank(bytes[in.at])) return Refuse(BzErrBadHeader, "no blank after the header", detail);
        ++in.at;
    }
    result = CheckPictureSize(width, height, detail);
    if (result != BzOk) return result;
    // Both sizes are below 2^31, so no product below overflows 64 bits.
    const uint64_t pixels = uint64_t{width} * height;
    const int channels = format->channels;
    const uint64_t sampleBytes = maxval > 255 ? 2 : 1;
    const uint64_t rowBytes = format->bitmap ? (uint64_t{width} + 7) / 8
                                             : uint64_t{width} * channels * sampleBytes;
    // A plain sample takes at least one byte: the size is checked against
    // the file before any pixel buffer is made.
    const uint64_t leastBytes = format->plain ? pixels * channels : rowBytes * height;
    if (leastBytes > size - in.at)
        return Refuse(BzErrFileRead, "before its last sample", detail);
    result = MakeGreyImage(width, height, image, detail);
    if (result != BzOk) return result;

    if (!format->plain) {
        for (uint64_t y = 0; y < height; ++y) {
            const uint8_t* row = bytes + in.at + y * rowBytes;
            uint8_t* out = image->pixels.data() + y * width;
            for (uint64_t x = 0; x < width; ++x) {
                if (format->bitmap) {
                    out[x] = ((row[x / 8] >> (7 - x % 8)) & 1) ? 0 : 255;
                    continue;
                }
                unsigned levels[3] = {0, 0, 0};
                for (int c = 0; c < channels; ++c) {
                    const uint8_t* s = row + (x * channels + c) * sampleBytes;
                    const uint32_t v = sampleBytes == 2 ? uint32_t{s[0]} << 8 | s[1] : s[0];
                    if (v > maxval) return Refuse(BzErrBadHeader, "a sample above maxval", detail);
                    levels[c] = ScaleSample(v, maxval);
                }
                out[x] = channels == 3 ? GreyOfRgb(levels[0], levels[1], levels[2])
                                       : static_cast<uint8_t>(levels[0]);
            }
        }
        return BzOk;
    }
    for (uint64_t i = 0; i < pixels; ++i) {
        unsigned levels[3] = {0, 0, 0};
        for (int c = 0; c < channels; ++c) {
            uint32_t v = 0;
            if (format->bitmap) {  // plain PBM digits need no blanks between them
                if (!SkipBlanks(&in)) return Refuse(BzErrFileRead, "before its last sample", detail);
                const uint8_t digit = bytes[in.at++];
                if (digit != '0' && digit != '1') return Refuse(BzErrBadHeader, "a PBM sample other than 0 or 1", detail);
                levels[c] = digit == '1' ? 0 : 255;
                continue;
            }
            result = ReadNumber(&in, maxval, &v);
            if (result != BzOk)
                return Refuse(result, result == BzErrFileRead ? "before its last sample" : "a sample above maxval or not a number", detail);
            levels[c] = ScaleSample(v, maxval);
        }
        image->pixels[i] = channels == 3 ? GreyOfRgb(levels[0], levels[1], levels[2])
                                         : static_cast<uint8_t>(levels[0]);
    }
    return BzOk;
}

}  // namespace bzcli
