#include "highlevel/byte_compaction.h"

#include "highlevel/run_rule.h"

namespace bz {
namespace {

constexpr int32_t kGroupCodewords = 5;
constexpr int32_t kGroupBytes = 6;

// A byte run from start: where it ends, and how many data codewords it
// holds once the designators and their parameters are left out.
struct ByteRunExtent {
    int32_t end;
    int32_t dataCount;
};

ByteRunExtent MeasureByteRun(const uint32_t* codewords, int32_t start, int32_t count) {
    ByteRunExtent run{start, 0};
    int32_t i = start;
    while (i < count && !EndsByteRun(codewords[i])) {
        const int32_t parameters = DesignatorParameters(codewords[i]);
        if (parameters == 0) {
            ++run.dataCount;
            ++i;
            continue;
        }
        // Parameters cut off by the end of the data: the run ends on the
        // designator, which the dispatcher then deals with.
        if (i + parameters >= count) break;
        i += 1 + parameters;
    }
    run.end = i;
    return run;
}

// Moves *at past the designators that stand there before end (each with
// its parameters inside the run, as MeasureByteRun found), telling the
// listener of each.
void PassDesignators(const uint32_t* codewords, int32_t end, int32_t* at, int32_t bytesBefore,
                     bool insideGroup, const CodewordWalkListener* listener) {
    while (*at < end) {
        const int32_t parameters = DesignatorParameters(codewords[*at]);
        if (parameters == 0) return;
        if (listener != nullptr)
            listener->designator(listener->context, *at, bytesBefore, insideGroup);
        *at += 1 + parameters;
    }
}

}  // namespace

void DecodeByteRun(const uint32_t* codewords, int32_t count, int32_t sequenceLength,
                   int32_t* cursor, ByteSink* out, const CodewordWalkListener* listener) {
    const bool lastGroupSingleBytes = codewords[*cursor - 1] == kByteLatch;
    const ByteRunExtent run = MeasureByteRun(codewords, *cursor, count);
    const int32_t n = run.dataCount;
    const int32_t groups = (n - 1) / kGroupCodewords + 1;  // 1 also for n = 0
    int32_t taken = 0;  // data codewords consumed so far

    for (int32_t g = 0; g < groups; ++g) {
        if (g == groups - 1 && lastGroupSingleBytes) {
            const int32_t remaining = n - kGroupCodewords * (groups - 1);
            for (int32_t i = 0; i < remaining; ++i) {
                PassDesignators(codewords, run.end, cursor, out->length, false, listener);
                out->Append(static_cast<uint8_t>(codewords[*cursor] & 0xFF));
                ++*cursor;
            }
            continue;
        }
        // Unsigned arithmetic: exact for codewords up to 929 (the value
        // stays below 2^50), and for any other value the wrap-around modulo
        // 2^64 still leaves the low 48 bits, the six bytes, exact.
        uint64_t value = 0;
        for (int32_t i = 0; i < kGroupCodewords; ++i) {
            if (taken < n) {
                PassDesignators(codewords, run.end, cursor, out->length, i > 0, listener);
                ++taken;
            } else if (*cursor >= sequenceLength) {
                // Only a last group after 924, reaching past its run, can
                // run into the end of the sequence.
                *cursor = sequenceLength;
                return;
            }
            value = value * 900 + codewords[*cursor];
            ++*cursor;
        }
        for (int32_t k = 0; k < kGroupBytes; ++k)
            out->Append(static_cast<uint8_t>((value >> (8 * (kGroupBytes - 1 - k))) & 0xFF));
    }
    // A last group that reached past the run has taken what followed its
    // last data codeword; otherwise designators may still stand after it.
    const bool reachedPastRun = !lastGroupSingleBytes && kGroupCodewords * groups != n;
    if (!reachedPastRun) PassDesignators(codewords, run.end, cursor, out->length, false, listener);
}

}  // namespace bz
