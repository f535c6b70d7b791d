// Reed-Solomon correction over GF(929) with erasures, and the margin rule
// that keeps miscorrections out.
#ifndef BZDECODE_ECC_ERASURE_CORRECTION_H
#define BZDECODE_ECC_ERASURE_CORRECTION_H

#include <cstdint>
#include <vector>

namespace bz {

struct CorrectionOutcome {
    bool accepted = false;
    int32_t errors = 0;    // codewords found wrong and corrected
    int32_t erasures = 0;  // codewords known unreadable and filled in
};

// Corrects codewords (data then ecCount error-correction codewords, each
// 0 ... 928) in place, treating the positions in erasures as unknown.
// Accepted only when 2 x errors + erasures stays at least two below
// ecCount (a held-back margin), so that a miscorrection is implausible;
// otherwise the codewords may be altered and must not be used.
CorrectionOutcome CorrectWithErasures(std::vector<uint32_t>* codewords, int32_t ecCount,
                                      const std::vector<int32_t>& erasures);

}  // namespace bz

#endif
