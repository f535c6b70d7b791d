// Loads an uncompressed BMP file of 1, 4 or 8 bits per pixel into a
// BzBarImage as an 8-bit grey picture, top row first.
//
// The file is read front to back with buffered reads and forward relative
// seeks only: file header, information header, colour table, pixel rows.
// Every pixel becomes the average of the blue, green and red bytes of its
// colour-table entry.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/memory.h"
#include "bzdecode.h"

namespace bz {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;
constexpr uint32_t kMaxColours = 256;
constexpr std::size_t kColourEntryBytes = 4;  // blue, green, red, reserved
constexpr int64_t kMaxPictureBytes = INT32_MAX;

uint16_t ReadLe16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadLe32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The header fields the loader uses.
struct BmpHeaders {
    uint32_t pixelOffset;  // from the start of the file
    uint32_t headerSize;   // of the information header
    int32_t width;
    int32_t height;
    uint16_t bitsPerPixel;
    uint32_t compression;
    uint32_t coloursUsed;
};

BmpHeaders ParseHeaders(const unsigned char* fileHeader, const unsigned char* info) {
    BmpHeaders headers;
    headers.pixelOffset = ReadLe32(fileHeader + 10);
    headers.headerSize = ReadLe32(info + 0);
    headers.width = static_cast<int32_t>(ReadLe32(info + 4));
    headers.height = static_cast<int32_t>(ReadLe32(info + 8));
    headers.bitsPerPixel = ReadLe16(info + 14);
    headers.compression = ReadLe32(info + 16);
    headers.coloursUsed = ReadLe32(info + 32);
    return headers;
}

// Moves forward by count bytes, in steps that fit a long everywhere (long
// is 32 bits on Windows). Seeking past the end of a file is not an error;
// the next read then comes up short.
bool SkipForward(std::FILE* file, uint64_t count) {
    constexpr uint64_t kStep = 0x40000000u;
    while (count > 0) {
        const uint64_t step = count < kStep ? count : kStep;
        if (std::fseek(file, static_cast<long>(step), SEEK_CUR) != 0) return false;
        count -= step;
    }
    return true;
}

// Rows are padded to a multiple of four bytes. The padding seek is not
// checked: a file may end right after the last row's pixel bytes.
void SkipRowPadding(std::FILE* file, std::size_t rowDataBytes) {
    const std::size_t remainder = rowDataBytes % 4;
    if (remainder != 0) (void)std::fseek(file, static_cast<long>(4 - remainder), SEEK_CUR);
}

// Reads the colour table and turns it into one grey value per index.
// Indices with no entry in the file stay 0 (black).
bool ReadGreyTable(std::FILE* file, uint32_t colours, unsigned char* grey) {
    unsigned char entries[kMaxColours * kColourEntryBytes];
    if (std::fread(entries, kColourEntryBytes, colours, file) != colours) return false;
    for (uint32_t i = 0; i < kMaxColours; ++i) grey[i] = 0;
    for (uint32_t i = 0; i < colours; ++i) {
        const unsigned char* entry = entries + i * kColourEntryBytes;
        grey[i] = static_cast<unsigned char>((entry[0] + entry[1] + entry[2]) / 3);
    }
    return true;
}

int ReadRows8(std::FILE* file, const BmpHeaders& headers, const unsigned char* grey,
              unsigned char* picture) {
    const std::size_t width = static_cast<std::size_t>(headers.width);
    // The file's first row is the picture's bottom row.
    for (int32_t r = headers.height - 1; r >= 0; --r) {
        unsigned char* row = picture + static_cast<std::size_t>(r) * width;
        if (std::fread(row, 1, width, file) != width) return BzErrFileRead;
        SkipRowPadding(file, width);
        for (std::size_t i = 0; i < width; ++i) row[i] = grey[row[i]];
    }
    return BzOk;
}

// 1 and 4 bits per pixel: each packed row goes through one row buffer of
// width bytes, which is always enough for the packed bytes.
int ReadPackedRows(std::FILE* file, const BmpHeaders& headers, const unsigned char* grey,
                   unsigned char* picture) {
    const std::size_t width = static_cast<std::size_t>(headers.width);
    const bool fourBits = headers.bitsPerPixel == 4;
    const std::size_t rowBytes = fourBits ? (width + 1) / 2 : (width + 7) / 8;
    unsigned char* packed = static_cast<unsigned char*>(AllocateBytes(width));
    if (packed == nullptr) return BzErrMemory;
    int result = BzOk;
    for (int32_t r = headers.height - 1; r >= 0; --r) {
        if (std::fread(packed, 1, rowBytes, file) != rowBytes) {
            result = BzErrFileRead;
            break;
        }
        SkipRowPadding(file, rowBytes);
        unsigned char* row = picture + static_cast<std::size_t>(r) * width;
        for (std::size_t i = 0; i < width; ++i) {
            unsigned index;
            if (fourBits) {
                // The high nibble is the left pixel of the pair.
                const unsigned byte = packed[i / 2];
                index = (i % 2 == 0) ? (byte >> 4) : (byte & 0x0Fu);
            } else {
                // The most significant bit is the leftmost pixel.
                index = (packed[i / 8] >> (7 - i % 8)) & 1u;
            }
            row[i] = grey[index];
        }
    }
    ReleaseBytes(packed);
    return result;
}

// Everything after the picture was allocated: colour table and rows.
int ReadPixels(std::FILE* file, const BmpHeaders& headers, unsigned char* picture) {
    // Longer information headers (108 and 124 bytes) carry fields this
    // loader has no use for; the colour table follows them.
    if (!SkipForward(file, headers.headerSize - kInfoHeaderBytes)) return BzErrFileRead;

    const uint32_t colours =
        headers.coloursUsed != 0 ? headers.coloursUsed : (1u << headers.bitsPerPixel);
    unsigned char grey[kMaxColours];
    if (!ReadGreyTable(file, colours, grey)) return BzErrFileRead;

    // The rows start at the pixel-data offset when it lies beyond the colour
    // table; an offset inside the headers or the table (often 0 in
    // carelessly written files) is ignored and the rows follow the table.
    const uint64_t tableEnd =
        kFileHeaderBytes + static_cast<uint64_t>(headers.headerSize) + colours * kColourEntryBytes;
    if (headers.pixelOffset > tableEnd && !SkipForward(file, headers.pixelOffset - tableEnd)) {
        return BzErrFileRead;
    }

    if (headers.bitsPerPixel == 8) return ReadRows8(file, headers, grey, picture);
    return ReadPackedRows(file, headers, grey, picture);
}

// Everything after the file was opened and the old picture released.
int LoadOpenedFile(std::FILE* file, BzBarImage* record) {
    unsigned char fileHeader[kFileHeaderBytes];
    if (std::fread(fileHeader, 1, sizeof fileHeader, file) != sizeof fileHeader) {
        return BzErrFileRead;
    }
    if (fileHeader[0] != 0x42 || fileHeader[1] != 0x4D) return BzErrBadHeader;

    unsigned char info[kInfoHeaderBytes];
    if (std::fread(info, 1, sizeof info, file) != sizeof info) return BzErrFileRead;
    const BmpHeaders headers = ParseHeaders(fileHeader, info);

    const uint16_t bits = headers.bitsPerPixel;
    if (bits != 8 && bits != 4 && bits != 1) return BzErrBitCount;
    if (headers.compression != 0) return BzErrCompressed;
    // More than 256 colours do not fit the table. A header-size field below
    // 40 is the old 12-byte core header, whose fields sit elsewhere.
    if (headers.width <= 0 || headers.height < 0 || headers.coloursUsed > kMaxColours ||
        headers.headerSize < kInfoHeaderBytes) {
        return BzErrBadHeader;
    }

    record->height = headers.height;
    record->width = headers.width;
    // A picture of more than 2^31 - 1 bytes is treated as one that cannot
    // be allocated.
    const int64_t pictureBytes = static_cast<int64_t>(headers.width) * headers.height;
    if (pictureBytes > kMaxPictureBytes) return BzErrMemory;
    unsigned char* picture =
        static_cast<unsigned char*>(AllocateBytes(static_cast<std::size_t>(pictureBytes)));
    if (picture == nullptr) return BzErrMemory;
    record->image = picture;

    const int result = ReadPixels(file, headers, picture);
    if (result != BzOk) {
        ReleaseBytes(picture);
        record->image = nullptr;
    }
    return result;
}

}  // namespace
}  // namespace bz

extern "C" BZ_API int BZ_CALL BzLoadBmpfile(const char* fileName, BzBarImage* record) {
    // A null name is a file that cannot be opened.
    if (fileName == nullptr) return BzErrFileOpen;
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) return BzErrFileOpen;
    if (record == nullptr) {
        std::fclose(file);
        return BzErrMemory;
    }
    // The old picture goes as soon as the file is open, whatever follows.
    if (record->image != nullptr) {
        bz::ReleaseBytes(record->image);
        record->image = nullptr;
    }
    const int result = bz::LoadOpenedFile(file, record);
    std::fclose(file);
    return result;
}
