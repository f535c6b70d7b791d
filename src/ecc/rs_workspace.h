// The work storage of one Reed-Solomon decode, carved out of one block of
// int32 so that the same code serves the fixed storage on the stack (up
// to 63 errors) and a block allocated for the larger levels.
#ifndef BZDECODE_ECC_RS_WORKSPACE_H
#define BZDECODE_ECC_RS_WORKSPACE_H

#include <cstddef>
#include <cstdint>

namespace bz {

// Error capacity of the storage kept on the stack: levels 0 to 6.
constexpr int32_t kStackErrorCapacity = 63;
// Error capacity of level 8, the largest one (512 error-correction codewords).
constexpr int32_t kLargestErrorCapacity = 255;

// Views into one block. Vectors are 0-based here: syndromes[j - 1] is S_j;
// locator[0] is 1 and locator[1 ... nu] the coefficients. Matrices are
// row-major with the row stride given where they are used.
struct RsWorkspace {
    int32_t capacity;          // largest number of errors t that fits
    int32_t* syndromes;        // 2 x capacity
    int32_t* trialMatrix;      // capacity x capacity
    int32_t* trialRightSide;   // capacity
    int32_t* locator;          // capacity + 1
    int32_t* errorPositions;   // capacity, ascending
    int32_t* evaluator;        // capacity: the error evaluator's coefficients
    int32_t* errorValues;      // capacity
};

// Number of int32 a workspace for capacity errors needs.
constexpr std::size_t RsWorkspaceSize(int32_t capacity) {
    return static_cast<std::size_t>(capacity) * static_cast<std::size_t>(capacity) +
           static_cast<std::size_t>(capacity) * 7 + 1;
}

// Lays the views over block, which holds RsWorkspaceSize(capacity) int32.
RsWorkspace CarveRsWorkspace(int32_t* block, int32_t capacity);

}  // namespace bz

#endif
