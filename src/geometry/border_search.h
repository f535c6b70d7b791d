#ifndef BZDECODE_GEOMETRY_BORDER_SEARCH_H
#define BZDECODE_GEOMETRY_BORDER_SEARCH_H

#include <cstdint>

namespace bz {

// The coordinate most scan lines agree on (smallest among equals), 0 when
// no line has a hit or the scratch cannot be had.
int32_t FindLeftBorder(const uint8_t* image, int32_t width, int32_t height);
int32_t FindTopBorder(const uint8_t* image, int32_t width, int32_t height);
int32_t FindRightBorder(const uint8_t* image, int32_t width, int32_t height);
int32_t FindBottomBorder(const uint8_t* image, int32_t width, int32_t height);

}  // namespace bz

#endif
