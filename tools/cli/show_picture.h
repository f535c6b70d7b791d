// Paints a record's picture through the library's display into a raster,
// as --show does: through a software device context, or on Windows through
// a GDI memory device context holding a DIB section.
#ifndef BZDECODE_TOOLS_CLI_SHOW_PICTURE_H
#define BZDECODE_TOOLS_CLI_SHOW_PICTURE_H

#include <cstdint>
#include <string>
#include <vector>

#include "bzdecode.h"

namespace bzcli {

struct Raster {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB, width x height, top row first
};

// The size of the area the display fills: width x scale by height x scale,
// each truncated, or the picture's own size when either truncates to 0
// (the display then paints without scaling). False when the area would be
// larger than the reader is willing to allocate.
bool PaintedSize(int32_t width, int32_t height, float scale, int32_t* paintedWidth,
                 int32_t* paintedHeight);

// Makes a white raster of the painted size and paints the record's picture
// into it at (0, 0). Returns the display's result code, or BzErrImageSize
// (with *detail) when the raster would be too large.
int PaintPicture(BzBarImage* record, float scale, Raster* raster, std::string* detail);

// The platform's half of PaintPicture: paints at (0, 0) into a raster
// already sized and filled white, and leaves the painted pixels in it.
// Returns the display's result code, or another one with *detail when the
// platform cannot make its device context.
int PaintIntoRaster(BzBarImage* record, float scale, Raster* raster, std::string* detail);

}  // namespace bzcli

#endif
