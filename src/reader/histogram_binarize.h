// A second way to binary views: one grey level for the whole picture,
// chosen from its histogram. It has none of the block binarizer's work per
// neighbourhood, and suits evenly lit pictures (a scan, a screen); light
// that falls off across the picture turns its dark side into bars.
#ifndef BZDECODE_READER_HISTOGRAM_BINARIZE_H
#define BZDECODE_READER_HISTOGRAM_BINARIZE_H

#include "core/grey_view.h"
#include "reader/binarize.h"

namespace bz {
namespace engine {

// The level that best splits the picture's greys into a dark and a light
// class (the most variance between the classes; the lowest such level),
// as uniform thresholds: a grey at or below it is dark. Empty (no bars)
// when the classes' means are less than kMinThresholdContrast apart, or
// the picture is empty.
BlockThresholds ComputeHistogramThreshold(GreyView picture);

// That threshold applied as the block binarizer applies its own.
inline constexpr Binarizer kHistogramBinarizer{&ComputeHistogramThreshold, &ApplyThresholds};

}  // namespace engine
}  // namespace bz

#endif
