// The four borders of a located symbol in its levelled picture, in pixels:
// the first symbol column and row, and the last ones.
#ifndef BZDECODE_CORE_BORDERS_H
#define BZDECODE_CORE_BORDERS_H

#include <cstdint>

namespace bz {

struct Borders {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

}  // namespace bz

#endif
