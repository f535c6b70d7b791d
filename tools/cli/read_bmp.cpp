// The tool's own BMP reader, for the files the library's loader refuses
// (16, 24 and 32 bits, run-length encoding, bit fields, top-down rows)
// and for BMPs from standard input. Unlike the loader it honours the
// header size and the pixel-data offset. Palette entries become grey as
// the loader makes them: the mean of blue, green and red, truncated. The
// headers and colour table are read first; the pixels then a piece of a
// row at a time, so that nothing beside the grey picture grows with it.
#include <algorithm>
#include <array>
#include <new>
#include <vector>

#include "bzdecode.h"
#include "picture_readers.h"

namespace bzcli {

namespace {

constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// The most a BMP's headers and colour table take: the file header, the
// largest information header, three or four bit-field masks after a
// 40-byte one, and 256 entries of 4 bytes.
constexpr size_t kHeadBytes = 14 + 124 + 16 + 256 * 4;
// Pixels of a row converted at a time (a multiple of 8, so that every
// piece starts on a byte).
constexpr int64_t kPiecePixels = 1 << 14;

uint32_t Le16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }

// One channel of a bit-field pixel: where its bits are and how many.
struct Channel {
    uint32_t mask = 0;
    unsigned shift = 0;
    uint32_t max = 0;  // the largest value of the field; 0 for no field
};

// False for a mask whose bits are not contiguous.
bool MakeChannel(uint32_t mask, Channel* channel) {
    channel->mask = mask;
    if (mask == 0) return true;
    unsigned shift = 0;
    while (((mask >> shift) & 1u) == 0) ++shift;
    const uint32_t field = mask >> shift;
    if ((field & (field + 1)) != 0) return false;
    channel->shift = shift;
    channel->max = field;
    return true;
}

// A channel without bits (a mask of 0) is dark.
unsigned Level(const Channel& channel, uint32_t pixel) {
    if (channel.max == 0) return 0;
    return ScaleSample((pixel & channel.mask) >> channel.shift, channel.max);
}

struct Layout {
    int64_t width = 0;
    int64_t height = 0;  // positive
    bool topDown = false;
    uint32_t bits = 0;
    uint32_t compression = kRgb;
    Channel red, green, blue, alpha;
    std::array<uint8_t, 256> palette{};  // grey of each entry; entries the file lacks are 0
};

// Fills the palette's greys from the entries after the information header.
int ReadPalette(const uint8_t* bytes, size_t size, size_t at, size_t entrySize, uint32_t used,
                Layout* layout, std::string* detail) {
    size_t count = layout->bits <= 8 ? (size_t{1} << layout->bits) : 0;
    if (used != 0 && used < count) count = used;
    if (count > size / entrySize || at > size - count * entrySize) {
        *detail = "the BMP file stops inside its colour table";
        return BzErrFileRead;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes + at + i * entrySize;
        layout->palette[i] = GreyOfRgb(entry[2], entry[1], entry[0]);
    }
    return BzOk;
}

// Reads the headers and colour table from bytes, the first size bytes of
// a file of fileSize bytes (size is the smaller of fileSize and
// kHeadBytes, so every field the layout needs lies within them when the
// file has it).
int ReadLayout(const uint8_t* bytes, size_t size, uint64_t fileSize, Layout* layout,
               uint64_t* pixelOffset, std::string* detail) {
    if (size < 18) {
        *detail = "the BMP file stops inside its header";
        return BzErrFileRead;
    }
    const uint32_t headerSize = Le32(bytes + 14);
    static const uint32_t kHeaderSizes[] = {12, 40, 52, 56, 64, 108, 124};
    bool known = false;
    for (uint32_t s : kHeaderSizes) known = known || s == headerSize;
    if (!known) {
        *detail = "the BMP information header has an unknown size (" + std::to_string(headerSize) + ")";
        return BzErrBadHeader;
    }
    if (size < 14 + size_t{headerSize}) {
        *detail = "the BMP file stops inside its header";
        return BzErrFileRead;
    }
    const uint8_t* info = bytes + 14;
    uint32_t used = 0;
    size_t entrySize = 4;
    size_t paletteAt = 14 + size_t{headerSize};
    if (headerSize == 12) {  // the old core header: 16-bit sizes, 3-byte entries
        layout->width = Le16(info + 4);
        layout->height = Le16(info + 6);
        layout->bits = Le16(info + 10);
        entrySize = 3;
    } else {
        layout->width = static_cast<int32_t>(Le32(info + 4));
        const int64_t height = static_cast<int32_t>(Le32(info + 8));
        layout->topDown = height < 0;
        layout->height = height < 0 ? -height : height;
        layout->bits = Le16(info + 14);
        layout->compression = Le32(info + 16);
        used = Le32(info + 32);
    }
    const uint32_t c = layout->compression;
    const uint32_t b = layout->bits;
    const bool fits = (c == kRgb && (b == 1 || b == 4 || b == 8 || b == 16 || b == 24 || b == 32)) ||
                      (c == kRle8 && b == 8) || (c == kRle4 && b == 4) ||
                      ((c == kBitFields || c == kAlphaBitFields) && (b == 16 || b == 32));
    if (!fits) {
        *detail = "a BMP of " + std::to_string(b) + " bits per pixel with compression " +
                  std::to_string(c) + " is not read (JPEG and PNG inside BMP neither)";
        return BzErrBadHeader;
    }
    if (layout->topDown && (c == kRle4 || c == kRle8)) {
        *detail = "a run-length encoded BMP cannot be stored top-down";
        return BzErrBadHeader;
    }
    // Bit fields: inside the header from 52 bytes on, else right after it.
    uint32_t masks[4] = {0x7C00, 0x03E0, 0x001F, 0};  // 16 bits: 5-5-5
    if (b == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }
    if (c == kBitFields || c == kAlphaBitFields) {
        const size_t count = c == kAlphaBitFields ? 4 : 3;
        size_t at = 14 + 40;
        if (headerSize == 40) paletteAt += 4 * count;
        if (size < at + 4 * count) {
            *detail = "the BMP file stops inside its bit fields";
            return BzErrFileRead;
        }
        for (size_t i = 0; i < count; ++i) masks[i] = Le32(bytes + at + 4 * i);
        if (headerSize >= 56 && c == kBitFields) masks[3] = Le32(bytes + at + 12);
    } else if (headerSize >= 56 && b == 32 && c == kRgb) {
        // A header that names an alpha mask for a plain 32-bit picture:
        // the writers that fill it mean the fourth byte is alpha.
        masks[3] = Le32(bytes + 14 + 52);
        if (masks[3] != 0xFF000000u) masks[3] = 0;
    }
    if (!MakeChannel(masks[0], &layout->red) || !MakeChannel(masks[1], &layout->green) ||
        !MakeChannel(masks[2], &layout->blue) || !MakeChannel(masks[3], &layout->alpha)) {
        *detail = "a BMP bit field is not one run of bits";
        return BzErrBadHeader;
    }
    if (b <= 8) {
        const int result = ReadPalette(bytes, size, paletteAt, entrySize, used, layout, detail);
        if (result != BzOk) return result;
    }
    *pixelOffset = Le32(bytes + 10);
    if (*pixelOffset < paletteAt || *pixelOffset > fileSize) {
        *detail = "the BMP pixel data offset points outside the file";
        return *pixelOffset > fileSize ? BzErrFileRead : BzErrBadHeader;
    }
    return BzOk;
}

// The grey of pixel x of a piece of an uncompressed row that starts at
// pixel 0 of p (at a byte for bit counts below 8).
uint8_t GreyOfPixel(const uint8_t* p, int64_t x, const Layout& layout, bool useAlpha) {
    switch (layout.bits) {
        case 1: return layout.palette[(p[x / 8] >> (7 - x % 8)) & 1];
        case 4: return layout.palette[(p[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15];
        case 8: return layout.palette[p[x]];
        case 24: return GreyOfRgb(p[3 * x + 2], p[3 * x + 1], p[3 * x]);
        default: {  // 16 and 32 bits: the bit fields
            const uint32_t pixel = layout.bits == 32 ? Le32(p + 4 * x) : Le16(p + 2 * x);
            const uint8_t grey =
                GreyOfRgb(Level(layout.red, pixel), Level(layout.green, pixel), Level(layout.blue, pixel));
            return useAlpha ? GreyOverWhite(grey, Level(layout.alpha, pixel)) : grey;
        }
    }
}

// Calls take(piece, x0, count) for every piece of every uncompressed row
// from offset on, rows of rowBytes each (the caller has checked that the
// file holds them; the last one may lack its padding), in file order,
// until take returns false. Returns BzOk, or BzErrFileRead when the file
// turns out shorter after all, BzErrMemory.
template <class Take>
int ForEachPiece(ByteSource* source, uint64_t offset, uint64_t rowBytes, const Layout& layout, Take take,
                 std::string* detail) {
    std::vector<uint8_t> piece;
    try {
        piece.resize(static_cast<size_t>((std::min(kPiecePixels, layout.width) * layout.bits + 7) / 8));
    } catch (const std::bad_alloc&) {
        return BzErrMemory;
    }
    for (int64_t row = 0; row < layout.height; ++row) {
        for (int64_t x0 = 0; x0 < layout.width; x0 += kPiecePixels) {
            const int64_t count = std::min(kPiecePixels, layout.width - x0);
            const size_t bytes = static_cast<size_t>((count * layout.bits + 7) / 8);
            source->Seek(offset + row * rowBytes + static_cast<uint64_t>(x0 * layout.bits / 8));
            if (source->Read(piece.data(), bytes) < bytes) {
                *detail = "the BMP file stops before its last row";
                return BzErrFileRead;
            }
            if (!take(piece.data(), row, x0, count)) return BzOk;
        }
    }
    return BzOk;
}

int ReadRows(ByteSource* source, uint64_t offset, uint64_t rowBytes, const Layout& layout, GreyImage* image,
             std::string* detail) {
    // Writers that mean alpha but leave it 0 everywhere made an opaque
    // picture; only a picture with some non-zero alpha is laid over white.
    bool useAlpha = false;
    if (layout.alpha.mask != 0) {
        const int result = ForEachPiece(
            source, offset, rowBytes, layout,
            [&](const uint8_t* p, int64_t, int64_t, int64_t count) {
                for (int64_t x = 0; x < count && !useAlpha; ++x) {
                    const uint32_t pixel = layout.bits == 32 ? Le32(p + 4 * x) : Le16(p + 2 * x);
                    useAlpha = (pixel & layout.alpha.mask) != 0;
                }
                return !useAlpha;
            },
            detail);
        if (result != BzOk) return result;
    }
    return ForEachPiece(
        source, offset, rowBytes, layout,
        [&](const uint8_t* p, int64_t row, int64_t x0, int64_t count) {
            const int64_t y = layout.topDown ? row : layout.height - 1 - row;
            uint8_t* out = image->pixels.data() + y * layout.width + x0;
            for (int64_t x = 0; x < count; ++x) out[x] = GreyOfPixel(p, x, layout, useAlpha);
            return true;
        },
        detail);
}

// RLE8 and RLE4: runs and literal stretches of palette indices, bottom row
// first. Pixels the data skips (by a jump or an early end of a row) keep
// the grey of entry 0; pixels beyond the width are dropped.
int ReadRunLengths(ByteSource* source, const Layout& layout, GreyImage* image, std::string* detail) {
    const bool four = layout.bits == 4;
    image->pixels.assign(image->pixels.size(), layout.palette[0]);
    int64_t x = 0, row = 0;
    auto put = [&](unsigned index) {
        if (x < layout.width && row < layout.height)
            image->pixels[static_cast<size_t>((layout.height - 1 - row) * layout.width + x)] =
                layout.palette[index];
        ++x;
    };
    uint8_t literal[256];
    while (row < layout.height) {
        uint8_t pair[2];
        if (source->Read(pair, 2) < 2) {
            *detail = "the BMP run-length data stops before its end mark";
            return BzErrFileRead;
        }
        const unsigned count = pair[0], value = pair[1];
        if (count > 0) {  // a run
            for (unsigned i = 0; i < count && x < layout.width; ++i)
                put(four ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
            continue;
        }
        if (value == 0) {  // end of the row
            x = 0;
            ++row;
        } else if (value == 1) {  // end of the picture
            return BzOk;
        } else if (value == 2) {  // jump right and up
            uint8_t jump[2];
            if (source->Read(jump, 2) < 2) {
                *detail = "the BMP run-length data stops inside a jump";
                return BzErrFileRead;
            }
            x += jump[0];
            row += jump[1];
        } else {  // value literal indices, padded to a 16-bit boundary
            const size_t bytes = four ? (value + 1) / 2 : value;
            const size_t padded = (bytes + 1) / 2 * 2;
            if (source->Read(literal, padded) < padded) {
                *detail = "the BMP run-length data stops inside a literal stretch";
                return BzErrFileRead;
            }
            for (unsigned i = 0; i < value; ++i) {
                const uint8_t byte = literal[four ? i / 2 : i];
                put(four ? (i % 2 == 0 ? byte >> 4 : byte & 15) : byte);
            }
        }
    }
    return BzOk;  // every row is filled: what may follow is not needed
}

}  // namespace

int ReadBmp(ByteSource* source, GreyImage* image, std::string* detail) {
    uint8_t head[kHeadBytes];
    const size_t size = source->ReadUpTo(head, sizeof head);
    if (size < 2 || head[0] != 'B' || head[1] != 'M') {
        *detail = "not a BMP file";
        return size < 2 ? BzErrFileRead : BzErrBadHeader;
    }
    Layout layout;
    uint64_t offset = 0;
    int result = ReadLayout(head, size, source->size(), &layout, &offset, detail);
    if (result != BzOk) return result;
    result = CheckPictureSize(layout.width, layout.height, detail);
    if (result != BzOk) return result;
    const bool runLengths = layout.compression == kRle4 || layout.compression == kRle8;
    // Uncompressed rows are checked against the file before any pixel
    // buffer is made.
    const uint64_t dataBytes = (uint64_t(layout.width) * layout.bits + 7) / 8;
    const uint64_t rowBytes = (dataBytes + 3) / 4 * 4;
    if (!runLengths && rowBytes * uint64_t(layout.height - 1) + dataBytes > source->size() - offset) {
        *detail = "the BMP file stops before its last row";
        return BzErrFileRead;
    }
    result = MakeGreyImage(layout.width, layout.height, image, detail);
    if (result != BzOk) return result;
    source->Seek(offset);
    result = runLengths ? ReadRunLengths(source, layout, image, detail)
                        : ReadRows(source, offset, rowBytes, layout, image, detail);
    if (result != BzOk) *image = GreyImage();
    return result;
}

int CheckBmpSize(ByteSource* source, std::string* detail) {
    uint8_t head[26];
    source->Seek(0);
    const size_t size = source->ReadUpTo(head, sizeof head);
    source->Seek(0);
    if (size < sizeof head || head[0] != 'B' || head[1] != 'M') return BzOk;
    // The old 12-byte header has 16-bit sizes; the others signed 32-bit
    // ones, a negative height meaning top-down rows.
    const bool core = Le32(head + 14) == 12;
    const int64_t width = core ? int64_t{Le16(head + 18)} : int64_t{static_cast<int32_t>(Le32(head + 18))};
    const int64_t height = core ? int64_t{Le16(head + 20)} : int64_t{static_cast<int32_t>(Le32(head + 22))};
    if (width <= 0 || height == 0) return BzOk;
    return CheckPictureSize(width, height < 0 ? -height : height, detail);
}

}  // namespace bzcli
