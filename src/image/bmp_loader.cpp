// Loads an uncompressed BMP file of 1, 4 or 8 bits per pixel into a
// BzBarImage as an 8-bit grey picture, top row first.
//
// The file is read front to back with buffered reads and forward relative
// seeks only: file header, information header, colour table, pixel rows.
// The rows and their padding are read in one pass through a buffer, so
// that a file of many short rows costs a read per buffer-full rather than
// a read and a seek per row. Every pixel becomes the average of the blue,
// green and red bytes of its colour-table entry.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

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

// The pixel rows' bytes in file order, taken through one buffer that a
// single read refills when it runs dry; bytes wanted past a full buffer's
// worth go straight to where they belong.
class RowStream {
public:
    explicit RowStream(std::FILE* file) : file_(file) {}

    // The next n bytes into out; false when the file ends first.
    bool Take(unsigned char* out, std::size_t n) {
        const std::size_t buffered = std::min(n, end_ - at_);
        std::memcpy(out, buffer_ + at_, buffered);
        at_ += buffered;
        out += buffered;
        n -= buffered;
        if (n == 0) return true;
        if (n >= kBufferBytes) return std::fread(out, 1, n, file_) == n;
        Refill();
        if (end_ < n) return false;
        std::memcpy(out, buffer_, n);
        at_ = n;
        return true;
    }

    // The next `stride`-byte pieces that the buffer already holds whole, up
    // to `most` of them: *count of them from the returned pointer, which
    // Advance(*count * stride) then passes over. None (0) when the buffer
    // holds less than one.
    const unsigned char* Whole(std::size_t stride, std::size_t most, std::size_t* count) const {
        *count = std::min(most, (end_ - at_) / stride);
        return buffer_ + at_;
    }
    void Advance(std::size_t n) { at_ += n; }

    // Passes over the next n bytes; a file that ends among them is no
    // error here (the next Take comes up short, as a read after a seek
    // past the end would).
    void Skip(std::size_t n) {
        while (n > 0) {
            if (at_ == end_) {
                Refill();
                if (end_ == 0) return;
            }
            const std::size_t step = std::min(n, end_ - at_);
            at_ += step;
            n -= step;
        }
    }

private:
    static constexpr std::size_t kBufferBytes = 32768;

    void Refill() {
        at_ = 0;
        end_ = std::fread(buffer_, 1, kBufferBytes, file_);
    }

    std::FILE* file_;
    unsigned char buffer_[kBufferBytes];
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};

// Rows are padded to a multiple of four bytes; a file may end right after
// the last row's pixel bytes.
std::size_t RowPadding(std::size_t rowDataBytes) { return (4 - rowDataBytes % 4) % 4; }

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

int ReadRows8(RowStream* rows, const BmpHeaders& headers, const unsigned char* grey,
              unsigned char* picture) {
    const std::size_t width = static_cast<std::size_t>(headers.width);
    const std::size_t stride = width + RowPadding(width);
    // The file's first row is the picture's bottom row. The rows the buffer
    // holds whole, padding and all, are converted straight from it; a row
    // that is not all there yet (or the last one, without its padding) is
    // read into its place and converted there.
    for (int64_t r = static_cast<int64_t>(headers.height) - 1; r >= 0;) {
        std::size_t whole = 0;
        const unsigned char* bytes = rows->Whole(stride, static_cast<std::size_t>(r) + 1, &whole);
        for (std::size_t k = 0; k < whole; ++k, --r, bytes += stride) {
            unsigned char* row = picture + static_cast<std::size_t>(r) * width;
            for (std::size_t i = 0; i < width; ++i) row[i] = grey[bytes[i]];
        }
        rows->Advance(whole * stride);
        if (whole > 0) continue;
        unsigned char* row = picture + static_cast<std::size_t>(r) * width;
        if (!rows->Take(row, width)) return BzErrFileRead;
        rows->Skip(stride - width);
        for (std::size_t i = 0; i < width; ++i) row[i] = grey[row[i]];
        --r;
    }
    return BzOk;
}

// Row `row` (width pixels) from its packed bytes.
void Unpack(const unsigned char* packed, bool fourBits, std::size_t width,
            const unsigned char* grey, unsigned char* row) {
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

// 1 and 4 bits per pixel: each packed row is unpacked from the buffer
// where it holds the row whole, and otherwise goes through one row buffer
// of width bytes, which is always enough for the packed bytes.
int ReadPackedRows(RowStream* rows, const BmpHeaders& headers, const unsigned char* grey,
                   unsigned char* picture) {
    const std::size_t width = static_cast<std::size_t>(headers.width);
    const bool fourBits = headers.bitsPerPixel == 4;
    const std::size_t rowBytes = fourBits ? (width + 1) / 2 : (width + 7) / 8;
    const std::size_t stride = rowBytes + RowPadding(rowBytes);
    unsigned char* packed = static_cast<unsigned char*>(AllocateBytes(width));
    if (packed == nullptr) return BzErrMemory;
    int result = BzOk;
    for (int64_t r = static_cast<int64_t>(headers.height) - 1; r >= 0;) {
        std::size_t whole = 0;
        const unsigned char* bytes = rows->Whole(stride, static_cast<std::size_t>(r) + 1, &whole);
        for (std::size_t k = 0; k < whole; ++k, --r, bytes += stride)
            Unpack(bytes, fourBits, width, grey, picture + static_cast<std::size_t>(r) * width);
        rows->Advance(whole * stride);
        if (whole > 0) continue;
        if (!rows->Take(packed, rowBytes)) {
            result = BzErrFileRead;
            break;
        }
        rows->Skip(stride - rowBytes);
        Unpack(packed, fourBits, width, grey, picture + static_cast<std::size_t>(r) * width);
        --r;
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

    RowStream rows(file);
    if (headers.bitsPerPixel == 8) return ReadRows8(&rows, headers, grey, picture);
    return ReadPackedRows(&rows, headers, grey, picture);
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
