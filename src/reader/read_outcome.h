// What a read tells about itself besides the symbols: whether it ran out
// of time, which of its steps began when, and what the steps that cannot
// stop half-way are expected to cost.
#ifndef BZDECODE_READER_READ_OUTCOME_H
#define BZDECODE_READER_READ_OUTCOME_H

#include <cstdint>
#include <vector>

namespace bz {
namespace engine {

// The steps of a read that look at the budget before they begin: the ones
// that cannot stop half-way (a binary view, the decoder's stages, the
// picture at twice its size) begin only where the budget's rest affords
// what they are expected to cost; the scans and the frame reads stop at
// the first look that finds the budget spent.
enum class Stage : uint8_t {
    BinaryView,      // one polarity's binary view (cannot stop)
    CoarseScan,      // 4 directions, both polarities
    MoreDirections,  // 8 directions on a polarity that matched
    Decoder,         // the decoder's own stages (cannot stop)
    FullScan,        // every direction of the effort
    TwiceSize,       // the picture at twice its size (the upsampling cannot stop)
    OneSided,        // reads from the edges no outline took
    MicroScan,       // the look for MicroPDF417's row address patterns
};

// One step begun: when, on the budget's clock, and what it was expected
// to cost at most (0 for a step that stops at the budget).
struct StageStart {
    Stage stage;
    double elapsedMs;
    double costMs;
};

struct ReadOutcome {
    // Nothing was read, and the budget ran out or a step was passed over
    // because the budget's rest could not afford it.
    bool timedOut = false;
    std::vector<StageStart> begun;  // in the order they began
};

// What the steps that cannot stop are expected to cost, in milliseconds
// per megapixel of the picture they work on: about twice what they took on
// a picture of 20000 x 20000 (the decoder's stages with their copy about
// 2, a polarity's block thresholds and binary view 2 to 3.5), for a slower
// or busier machine. A step the budget's rest cannot afford is passed
// over, and the read ends as timed out, instead of running on for seconds
// past the budget: on such a picture the decoder's stages alone take most
// of a second and the look at twice the size would take many.
constexpr double kDecoderMsPerMegapixel = 4.0;
constexpr double kBinaryViewMsPerMegapixel = 6.0;
// The picture at twice its size and one polarity's binary view of it.
constexpr double kTwiceSizeMsPerMegapixel = 4.0 * (kBinaryViewMsPerMegapixel + 1.0);

}  // namespace engine
}  // namespace bz

#endif
