// Test support: MicroPDF417 symbols of a chosen version from libzint, and
// pictures of them turned by quarter turns.
#ifndef BZDECODE_TESTS_SUPPORT_MICRO_SYMBOLS_H
#define BZDECODE_TESTS_SUPPORT_MICRO_SYMBOLS_H

#include <string>

#include "support/zint_render.h"

namespace bztest {

// A payload of letters and digits whose MicroPDF417 symbol at `columns`
// data columns has `rows` rows (libzint picks the smallest version that
// holds the payload), and that symbol. False when no payload length
// gives that version.
bool MicroSymbolOfVersion(int columns, int rows, std::string* payload, ZintSymbol* symbol);

// picture turned clockwise by quarterTurns x 90 degrees (0 ... 3).
GreyPicture QuarterTurned(const GreyPicture& picture, int quarterTurns);

}  // namespace bztest

#endif
