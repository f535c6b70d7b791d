#ifndef BZDECODE_GEOMETRY_SKEW_ESTIMATE_H
#define BZDECODE_GEOMETRY_SKEW_ESTIMATE_H

#include <cstddef>
#include <cstdint>

#include "core/grey_view.h"
#include "geometry/trig_tables.h"

namespace bz {

// profile[x] (picture.width entries) = row where the first dark run of
// column x begins, or -1.
void TopEdgeProfile(GreyView picture, int32_t* profile);

// Hough vote over 60.0 ... 119.9 degrees; writes the winning angle in
// degrees (and, when angleIndex is not null, its index in tenths of a
// degree: 0 when nothing was voted, else 600 ... 1199) and returns its vote
// count, or -1 (angle and index untouched) when the accumulator cannot be
// allocated.
//
// Its storage, one block, keeps within half the picture (and never less
// than 8 MB): a thin picture's points, few and far apart, are counted by
// sorting their cells rather than in a histogram over every distance
// between them. A profile without a point needs none. Where `spare` holds
// the block, the vote keeps it there and allocates nothing (and cannot
// fail); spare's bytes are then written over.
struct SpareStorage {
    void* bytes = nullptr;  // storage lent for the call, or null
    std::size_t size = 0;
};
int32_t EstimateSkew(const int32_t* profile, int32_t width, int32_t height, double* angle,
                     int32_t* angleIndex = nullptr, SpareStorage spare = SpareStorage{});

// EstimateSkew with its storage kept within storageBytes (so that tests can
// reach every form of counting on small profiles); the same results
// whatever storageBytes is.
int32_t EstimateSkewWithin(const int32_t* profile, int32_t width, int32_t height,
                           std::size_t storageBytes, SpareStorage spare, double* angle,
                           int32_t* angleIndex);

}  // namespace bz

#endif
