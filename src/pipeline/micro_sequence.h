// MicroPDF417's codewords to bytes through the one way PDF417's take. Its
// data has no length descriptor (the data codewords fill the symbol, the
// unused ones padded with 900): the sequence is corrected as it stands,
// then expanded with the descriptor it implies put in front, so that the
// compaction, the designators and the macro block come out as for PDF417.
#ifndef BZDECODE_PIPELINE_MICRO_SEQUENCE_H
#define BZDECODE_PIPELINE_MICRO_SEQUENCE_H

#include <cstdint>

#include "core/status.h"
#include "ecc/corrector.h"
#include "pipeline/decode_sequence.h"

namespace bz {

// codewords: count codewords (data, then checkCount check codewords), an
// unreadable one marked kUnreadableCodeword; corrected in place by
// correct (which must not be null). out as for DecodeSequence; counts,
// when not null, receives what the corrector found.
//
// Failed when checkCount is below 1, count is not above checkCount or is
// at least kMaxSequenceLength (the descriptor takes a place), the
// corrector refuses, or DecodeSequence refuses the data.
Status DecodeSequenceWithoutDescriptor(uint32_t* codewords, int32_t count, int32_t checkCount,
                                       Corrector correct, const SequenceOutput& out,
                                       CorrectionCounts* counts = nullptr);

}  // namespace bz

#endif
