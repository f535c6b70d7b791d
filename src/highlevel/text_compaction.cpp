#include "highlevel/text_compaction.h"

#include "highlevel/run_rule.h"

namespace bz {

const uint8_t kMixedTable[27] = {
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9',  // 0 ... 9
    '&', '\r', '\t', ',', ':',                          // 10 ... 14
    '#', '-', '.', '$', '/',                            // 15 ... 19
    '+', '%', '*', '=', '^',                            // 20 ... 24
    kNoCharacter,                                       // 25: latch to punctuation
    ' ',                                                // 26
};

const uint8_t kPunctuationTable[29] = {
    ';', '<', '>', '@', '[',     // 0 ... 4
    '\\', ']', '_', '`', '~',    // 5 ... 9
    '!', '\r', '\t', ',', ':',   // 10 ... 14
    '\n', '-', '.', '$', '/',    // 15 ... 19
    '"', '|', '*', '(', ')',     // 20 ... 24
    '?', '{', '}', '\'',         // 25 ... 28
};

uint8_t UpperChar(int32_t value) {
    if (value >= 0 && value <= 25) return static_cast<uint8_t>('A' + value);
    if (value == 26) return ' ';
    return kNoCharacter;
}

uint8_t LowerChar(int32_t value) {
    if (value >= 0 && value <= 25) return static_cast<uint8_t>('a' + value);
    if (value == 26) return ' ';
    return kNoCharacter;
}

uint8_t MixedChar(int32_t value) {
    if (value >= 0 && value <= 26) return kMixedTable[value];
    return kNoCharacter;
}

uint8_t PunctuationChar(int32_t value) {
    if (value >= 0 && value <= 28) return kPunctuationTable[value];
    return kNoCharacter;
}

TextSubMode NextTextSubMode(TextSubMode subMode, int32_t value, TextAction* action) {
    *action = TextAction::Emit;
    switch (subMode) {
        case TextSubMode::Upper:
            if (value == 27) { *action = TextAction::Latch; return TextSubMode::Lower; }
            if (value == 28) { *action = TextAction::Latch; return TextSubMode::Mixed; }
            if (value == 29) { *action = TextAction::Shift; return TextSubMode::Punctuation; }
            break;
        case TextSubMode::Lower:
            // No latch back to upper case, only a shift.
            if (value == 27) { *action = TextAction::Shift; return TextSubMode::Upper; }
            if (value == 28) { *action = TextAction::Latch; return TextSubMode::Mixed; }
            if (value == 29) { *action = TextAction::Shift; return TextSubMode::Punctuation; }
            break;
        case TextSubMode::Mixed:
            if (value == 25) { *action = TextAction::Latch; return TextSubMode::Punctuation; }
            if (value == 27) { *action = TextAction::Latch; return TextSubMode::Lower; }
            if (value == 28) { *action = TextAction::Latch; return TextSubMode::Upper; }
            if (value == 29) { *action = TextAction::Shift; return TextSubMode::Punctuation; }
            break;
        case TextSubMode::Punctuation:
            // The only way out of punctuation leads back to upper case.
            if (value == 29) { *action = TextAction::Latch; return TextSubMode::Upper; }
            break;
    }
    return subMode;
}

namespace {

uint8_t CharacterOf(TextSubMode subMode, int32_t value) {
    switch (subMode) {
        case TextSubMode::Upper: return UpperChar(value);
        case TextSubMode::Lower: return LowerChar(value);
        case TextSubMode::Mixed: return MixedChar(value);
        case TextSubMode::Punctuation: return PunctuationChar(value);
    }
    return kNoCharacter;
}

// Value j of the run that starts at first: the quotient by 30 of codeword
// first + j / 2 for even j, the remainder for odd j. A codeword of 900 or
// more gives a quotient of 30 or more, which is no character anywhere.
int32_t TextValue(const uint32_t* codewords, int32_t first, int32_t j) {
    const uint32_t codeword = codewords[first + j / 2];
    return static_cast<int32_t>(j % 2 == 0 ? codeword / 30 : codeword % 30);
}

}  // namespace

void DecodeTextRun(const uint32_t* codewords, int32_t count, int32_t* cursor, ByteSink* out,
                   TextSubMode* savedSubMode, TextControls controls) {
    // A run opened by the latch 900 starts in upper case; any other run
    // (the first one after the length descriptor, text after a byte shift
    // or a skipped designator) goes on in the sub-mode the last latch left.
    TextSubMode subMode = *savedSubMode;
    if (codewords[*cursor - 1] == kTextLatch) {
        subMode = TextSubMode::Upper;
        *savedSubMode = TextSubMode::Upper;
    }

    const int32_t first = *cursor;
    const int32_t end = FindRunEnd(codewords, first, count);
    *cursor = end;
    const int32_t valueCount = 2 * (end - first);

    // Every value goes through the state machine, the final one included.
    // Encoders fill an odd number of values up to whole codewords with a
    // 29: in upper, lower and mixed that is a shift to punctuation with
    // nothing left to shift, so it appends nothing and changes nothing; in
    // punctuation it is the latch back to upper case, which the text after
    // a byte shift is written in, so it is obeyed.
    for (int32_t j = 0; j < valueCount; ++j) {
        const int32_t value = TextValue(codewords, first, j);
        TextAction action = TextAction::Emit;
        const TextSubMode next = NextTextSubMode(subMode, value, &action);
        if (action == TextAction::Emit) {
            const uint8_t character = CharacterOf(subMode, value);
            if (character != kNoCharacter || controls == TextControls::NoCharacterByte)
                out->Append(character);
        } else if (action == TextAction::Latch) {
            subMode = next;
            *savedSubMode = next;
        } else if (j + 1 < valueCount) {
            // A shift takes the next value as its character without asking
            // the state machine, so a control value there gives 0xFF; read
            // as the peers read it, it gives nothing, and the latch back
            // to upper case after a punctuation shift is obeyed.
            ++j;
            const int32_t shifted = TextValue(codewords, first, j);
            const uint8_t character = CharacterOf(next, shifted);
            if (controls == TextControls::NoCharacterByte || character != kNoCharacter) {
                out->Append(character);
            } else if (next == TextSubMode::Punctuation && shifted == 29) {
                subMode = TextSubMode::Upper;
                *savedSubMode = TextSubMode::Upper;
            }
        }
        // A shift that is the run's last value has no character to take and
        // appends nothing.
    }
}

}  // namespace bz
