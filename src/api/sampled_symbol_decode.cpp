#include "api/sampled_symbol_decode.h"

#include "ecc/reed_solomon.h"
#include "highlevel/decode_codewords.h"
#include "sampling/error_correction_level.h"
#include "sampling/patterns_to_codewords.h"

namespace bz {

int32_t DecodeSampledSymbol(SymbolLayout* layout, const int32_t* patternMatrix,
                            uint32_t* codewords, uint32_t* corrected, uint8_t* data,
                            int32_t* dataLength) {
    int32_t count = 0;
    PatternsToCodewords(layout, patternMatrix, codewords, &count);

    if (ReadErrorCorrectionLevel(layout, patternMatrix) != 1) return 0;

    // The sequence must hold at least the length descriptor and the
    // error-correction codewords; an empty one would pass every check.
    if (count < layout->ecCount + 1) return 0;

    if (CorrectCodewords(codewords, count, layout->ecCount, corrected) != 1) return 0;

    // The descriptor counts itself and the data codewords, never the
    // error-correction ones. A mostly unreadable symbol corrects to the
    // all-zero sequence, which passes the check but holds no symbol.
    const int64_t descriptor = corrected[0];
    if (descriptor < 1 || descriptor > count - layout->ecCount) return 0;

    DecodeCodewords(codewords, static_cast<int32_t>(descriptor), count, data, dataLength);
    return 1;
}

}  // namespace bz
