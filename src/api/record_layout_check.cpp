// The record's layout is part of the binary interface: fields in order,
// with no gaps between them.
#include <cstddef>

#include "bzdecode.h"
#include "core/limits.h"

static_assert(offsetof(BzBarImage, image) == 0, "image comes first");
static_assert(offsetof(BzBarImage, width) == sizeof(unsigned char*), "width follows image");
static_assert(offsetof(BzBarImage, height) == offsetof(BzBarImage, width) + 4,
              "height follows width");
static_assert(offsetof(BzBarImage, data) == offsetof(BzBarImage, height) + 4,
              "data follows height");
static_assert(offsetof(BzBarImage, dataLength) == offsetof(BzBarImage, data) + 3000,
              "dataLength follows data");
static_assert(sizeof(((BzBarImage*)nullptr)->width) == 4 &&
                  sizeof(((BzBarImage*)nullptr)->height) == 4 &&
                  sizeof(((BzBarImage*)nullptr)->dataLength) == 4,
              "sizes are 32-bit");
static_assert(bz::kDataCapacity == BZ_DATA_CAPACITY && bz::kDataCapacity == sizeof(BzBarImage{}.data),
              "the stages' result capacity is the record's data buffer");
