// Numeric compaction: groups of up to 15 codewords, each a base-900 number
// whose decimal digits, after a leading 1 that keeps leading zeros alive,
// are the encoded digits.
#ifndef BZDECODE_HIGHLEVEL_NUMERIC_COMPACTION_H
#define BZDECODE_HIGHLEVEL_NUMERIC_COMPACTION_H

#include <cstdint>

#include "highlevel/run_rule.h"

namespace bz {

constexpr int32_t kNumericGroupSize = 15;
// A group of 15 codewords of at most 929 is below 10^45.
constexpr int32_t kNumericGroupDigits = 45;

// Value of length base-900 places, places[0] most significant; 0 when
// length is 0 or less. Places must be 0 ... 929 and length at most 5, so
// that the value stays far inside 64 bits.
int64_t Base900Value(const int32_t* places, int32_t length);

// Decimal digits ('0' ... '9') of the base-900 number group[0] ... group[length
// - 1] (group[0] most significant), most significant first, no leading
// zeros and no terminating zero; *digitCount 0 for the number 0. digits
// must hold 45 characters. Only the last 15 codewords count when length is
// larger, and codewords outside 0 ... 929 are taken as the nearer of the
// two, since no symbol holds them.
void Base900ToDecimal(const int32_t* group, int32_t length, char* digits, int32_t* digitCount);

// Decodes the numeric run that starts at *cursor and ends before the first
// run-ending codeword or at count: every group's digits but the first are
// appended to out. Leaves *cursor at the end of the run. Reads no codeword
// at count or beyond.
void DecodeNumericRun(const uint32_t* codewords, int32_t count, int32_t* cursor, ByteSink* out);

}  // namespace bz

#endif
