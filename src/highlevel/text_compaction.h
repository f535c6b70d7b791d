// Text compaction: two base-30 values per codeword, each a character of the
// current sub-mode or a latch or shift between the four sub-modes.
#ifndef BZDECODE_HIGHLEVEL_TEXT_COMPACTION_H
#define BZDECODE_HIGHLEVEL_TEXT_COMPACTION_H

#include <cstdint>

#include "highlevel/run_rule.h"

namespace bz {

enum class TextSubMode : int32_t { Upper = 1, Lower = 2, Mixed = 3, Punctuation = 4 };

// Emit: the value is a character of the sub-mode. Shift: the next value
// alone is a character of the returned sub-mode. Latch: the returned
// sub-mode holds for all following values.
enum class TextAction : int32_t { Emit = -1, Shift = 0, Latch = 1 };

// Byte of a value that stands for no character.
constexpr uint8_t kNoCharacter = 0xFF;

// Characters of the mixed (values 0 ... 26) and punctuation (0 ... 28)
// sub-modes. Mixed value 25 is the latch to punctuation and holds 0xFF.
extern const uint8_t kMixedTable[27];
extern const uint8_t kPunctuationTable[29];

// One byte per value of each sub-mode; 0xFF outside the sub-mode's range.
uint8_t UpperChar(int32_t value);
uint8_t LowerChar(int32_t value);
uint8_t MixedChar(int32_t value);
uint8_t PunctuationChar(int32_t value);

// The sub-mode after value in subMode, with the action in *action (Emit
// unless value is one of the sub-mode's control values). On Emit the
// sub-mode comes back unchanged; on Shift it is the sub-mode of the one
// shifted character.
TextSubMode NextTextSubMode(TextSubMode subMode, int32_t value, TextAction* action);

// How values that stand for no character are read. NoCharacterByte: each
// one the run emits is the byte 0xFF, and a shift takes whatever value
// follows as its character (so a control value there is 0xFF too): the
// five functions' reading. AsPeers: as the open readers agree to read
// them, such a value gives no byte, a punctuation shift followed by 29 (a
// codeword 899 among the values, as some encoders write) gives no byte and
// latches to upper case, and a shift followed by another control value
// gives no byte and keeps the sub-mode.
enum class TextControls : int32_t { NoCharacterByte, AsPeers };

// Decodes the text run that starts at *cursor (1 or more; codewords[*cursor
// - 1] is read to see whether a latch 900 opens the run) and ends before
// the first run-ending codeword or at count, whichever comes first. Leaves
// *cursor at the end of the run, appends the characters to out, and writes
// every latch to *savedSubMode. Reads no codeword at count or beyond.
void DecodeTextRun(const uint32_t* codewords, int32_t count, int32_t* cursor, ByteSink* out,
                   TextSubMode* savedSubMode,
                   TextControls controls = TextControls::NoCharacterByte);

}  // namespace bz

#endif
