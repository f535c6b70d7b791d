// The whole decode in its order: the one place that knows which stage
// follows which. The driver lends the working set and turns the outcome
// into a result code.
#ifndef BZDECODE_PIPELINE_DECODE_PIPELINE_H
#define BZDECODE_PIPELINE_DECODE_PIPELINE_H

#include <cstdint>

#include "core/borders.h"
#include "core/grey_view.h"
#include "core/status.h"
#include "geometry/trig_tables.h"
#include "pipeline/decode_sequence.h"
#include "sampling/symbol_layout.h"

namespace bz {

// Picture to pattern matrix: level the picture and find its
// borders, lay the grid, place every column and row, measure every
// codeword. Ok with layout (all but ecCount) and patternMatrix
// (kWorkArrayCapacity entries) filled; Failed when a stage gives up.
// When placement is not null it receives where the symbol was found: its
// borders in the levelled picture and the turn that levelled it.
struct SymbolPlacement {
    Borders borders;
    SineCosine turn;
};
// source (packed rows: Failed otherwise) is levelled into picture (the
// same size; its own pixels or a buffer apart from them), which the later
// stages then overwrite.
Status SampleSymbol(GreyView source, GreyImage picture, SymbolLayout* layout,
                    int32_t* patternMatrix, SymbolPlacement* placement = nullptr);
// SampleSymbol of the picture's own pixels.
inline Status SampleSymbol(GreyImage picture, SymbolLayout* layout, int32_t* patternMatrix,
                           SymbolPlacement* placement = nullptr) {
    return SampleSymbol(picture.view(), picture, layout, patternMatrix, placement);
}

// Pattern matrix to bytes: the codewords, the level vote, then
// DecodeSequence with the five functions' corrector. codewords and
// corrected are kWorkArrayCapacity-entry work arrays; out as for
// DecodeSequence (the five functions give no fields, the engine does).
// counts, when not null, receives the corrector's counts. Failed when the
// symbol cannot be read.
Status DecodeSampledSymbol(SymbolLayout* layout, const int32_t* patternMatrix,
                           uint32_t* codewords, uint32_t* corrected, const SequenceOutput& out,
                           CorrectionCounts* counts = nullptr);

}  // namespace bz

#endif
