#include "pipeline/decode_pipeline.h"

#include "core/borders.h"
#include "core/limits.h"
#include "ecc/reed_solomon.h"
#include "geometry/level_symbol.h"
#include "highlevel/decode_codewords.h"
#include "sampling/error_correction_level.h"
#include "sampling/pattern_measurement.h"
#include "sampling/patterns_to_codewords.h"
#include "sampling/position_search.h"
#include "sampling/segmentation.h"

namespace bz {

Status SampleSymbol(GreyView source, GreyImage picture, SymbolLayout* layout,
                    int32_t* patternMatrix, SymbolPlacement* placement) {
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
                           uint32_t* codewords, uint32_t* corrected, uint8_t* data,
                           int32_t* dataLength) {
    int32_t count = 0;
    PatternsToCodewords(layout, patternMatrix, codewords, &count);

    if (ReadErrorCorrectionLevel(layout, patternMatrix) != Status::Ok) return Status::Failed;

    // The sequence must hold at least the length descriptor and the
    // error-correction codewords; an empty one would pass every check.
    if (count < layout->ecCount + 1) return Status::Failed;

    if (CorrectCodewords(codewords, count, layout->ecCount, corrected) != Status::Ok)
        return Status::Failed;

    // The descriptor counts itself and the data codewords, never the
    // error-correction ones. A mostly unreadable symbol corrects to the
    // all-zero sequence, which passes the check but holds no symbol.
    const int64_t descriptor = corrected[0];
    if (descriptor < 1 || descriptor > count - layout->ecCount) return Status::Failed;

    DecodeCodewords(codewords, static_cast<int32_t>(descriptor), count, data, dataLength);
    return Status::Ok;
}

}  // namespace bz
