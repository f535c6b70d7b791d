#include "pipeline/decode_pipeline.h"

#include "core/borders.h"
#include "core/limits.h"
#include "geometry/level_symbol.h"
#include "sampling/error_correction_level.h"
#include "sampling/pattern_measurement.h"
#include "sampling/patterns_to_codewords.h"
#include "sampling/position_search.h"
#include "sampling/segmentation.h"

namespace bz {

Status SampleSymbol(GreyView source, GreyImage picture, SymbolLayout* layout,
                    int32_t* patternMatrix, SymbolPlacement* placement) {
    // The stages read a picture as one run of pixels here and there.
    if (!source.Packed()) return Status::Failed;
    Borders borders{};
    SineCosine turn{};
    if (LevelSymbol(source, picture, &borders, &turn) != Status::Ok) return Status::Failed;
    if (placement != nullptr) *placement = SymbolPlacement{borders, turn};

    const GreyView levelled = picture.view();
    if (SegmentSymbol(levelled, borders, layout) != Status::Ok) return Status::Failed;

    // Fixed working storage: SegmentSymbol keeps rows and columns within
    // the legal symbol limits, far below these capacities.
    int32_t columnPositions[kPositionCapacity];
    int32_t rowPositions[kPositionCapacity];
    FindColumnPositions(levelled, borders, layout, columnPositions);
    FindRowPositions(levelled, borders, layout, rowPositions);

    return MeasurePatterns(picture, rowPositions, columnPositions, layout, patternMatrix);
}

Status DecodeSampledSymbol(SymbolLayout* layout, const int32_t* patternMatrix,
                           uint32_t* codewords, uint32_t* corrected, const SequenceOutput& out,
                           CorrectionCounts* counts) {
    int32_t count = 0;
    PatternsToCodewords(layout, patternMatrix, codewords, &count);

    if (ReadErrorCorrectionLevel(layout, patternMatrix) != Status::Ok) return Status::Failed;

    return DecodeSequence(codewords, count, layout->ecCount, CorrectHoldingTwoBack, corrected, out,
                          counts);
}

}  // namespace bz
