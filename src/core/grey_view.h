// A grey picture the stages read (GreyView) or overwrite in place
// (GreyImage): width x height bytes, row 0 at the top, 0 black and 255
// white. Neither owns its pixels. A view's rows lie `stride` bytes apart
// (0: packed, one after another, as every picture the five functions'
// stages make and take is); an image's rows are always packed. Index
// arithmetic is done here, in 64 bits, so that no stage writes its own row
// offsets.
#ifndef BZDECODE_CORE_GREY_VIEW_H
#define BZDECODE_CORE_GREY_VIEW_H

#include <cstddef>
#include <cstdint>

namespace bz {

struct GreyView {
    const uint8_t* data;
    int32_t width;
    int32_t height;
    // Bytes from one row's first pixel to the next's; 0 or width for
    // packed rows. Never below width otherwise.
    int32_t stride = 0;

    // Bytes between rows.
    std::size_t RowStep() const {
        return static_cast<std::size_t>(stride > width ? stride : width);
    }
    // Whether the rows follow one another without padding, so that the
    // pixels are size() bytes from data on.
    bool Packed() const { return stride <= width; }

    // Pixel count; 0 for a view whose sizes are not both positive.
    std::size_t size() const {
        return width > 0 && height > 0
                   ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height)
                   : 0;
    }
    // Row y's first pixel; y in 0 ... height - 1.
    const uint8_t* row(int32_t y) const { return data + static_cast<std::size_t>(y) * RowStep(); }
    // Pixel (x, y); the caller has checked Contains(x, y).
    uint8_t at(int32_t x, int32_t y) const { return row(y)[x]; }
    bool Contains(int64_t x, int64_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
};

struct GreyImage {
    uint8_t* data;
    int32_t width;
    int32_t height;

    GreyView view() const { return GreyView{data, width, height}; }
    std::size_t size() const { return view().size(); }
    uint8_t* row(int32_t y) const {
        return data + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    }
    bool Contains(int64_t x, int64_t y) const { return view().Contains(x, y); }
};

}  // namespace bz

#endif
