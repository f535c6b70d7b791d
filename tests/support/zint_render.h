// Test support: PDF417 symbols made by libzint, an encoder independent of
// this library, turned into pattern matrices and grey pictures.
#ifndef BZDECODE_TESTS_SUPPORT_ZINT_RENDER_H
#define BZDECODE_TESTS_SUPPORT_ZINT_RENDER_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/grey_picture.h"

namespace bztest {

// The member of the family libzint is asked for.
enum class ZintFamily { Pdf417, Compact, Micro };

struct SymbolRequest {
    std::string payload;  // raw bytes
    ZintFamily family = ZintFamily::Pdf417;
    int dataColumns = 0;  // 1 ... 30 (MicroPDF417: 1 ... 4), 0 lets libzint choose
    int ecLevel = 2;      // 0 ... 8, -1 lets libzint choose (MicroPDF417: not used)
    int rows = 0;         // 3 ... 90, 0 lets libzint choose (MicroPDF417: not used)
    // One segment of a Macro PDF417 file: index 1 ... count (libzint
    // counts from 1), the file id as libzint takes it; count 0 for none.
    int appendIndex = 0;
    int appendCount = 0;
    std::string appendId;
    int eci = 0;  // a character-set designator libzint writes first; 0 for none
};

struct ZintSymbol {
    int rows = 0;           // rows libzint actually chose
    int dataColumns = 0;    // data columns libzint actually chose (PDF417 only; see widthModules)
    int widthModules = 0;   // 17 x (dataColumns + 4) + 1 for PDF417, as libzint drew it otherwise
    int ecLevel = -1;       // the level requested (-1: libzint's choice)
    // rows x widthModules, 1 for a bar module, 0 for a space module.
    std::vector<std::vector<uint8_t>> modules;
};

// Encodes request with libzint. False with *error set when libzint refuses.
// For compact PDF417 and MicroPDF417 only rows, widthModules and modules
// describe the symbol (PatternMatrix is PDF417's).
bool EncodePdf417(const SymbolRequest& request, ZintSymbol* symbol, std::string* error);

// One pattern number per row and codeword column (17 modules each, the
// stop column as its nine elements), row-major: rows x (dataColumns + 4).
std::vector<int32_t> PatternMatrix(const ZintSymbol& symbol);

struct RenderOptions {
    int moduleWidth = 3;       // pixels per module
    int rowHeight = 9;         // pixels per symbol row
    int quietZone = 2;         // white modules around the symbol
    double tiltDegrees = 0.0;  // turns the symbol; positive turns it clockwise on screen
    uint8_t dark = 0;          // grey of a bar module
    uint8_t light = 255;       // grey of a space module and of the ground
};

// Draws symbol as a grey picture; a tilt enlarges the picture so that the
// whole turned symbol and its quiet zone fit.
GreyPicture RenderSymbol(const ZintSymbol& symbol, const RenderOptions& options);

// One row of a test's table of renders: a symbol of dataColumns drawn at
// moduleWidth pixels per module, rows three modules tall.
struct TestRender {
    int dataColumns;
    int moduleWidth;
    double tilt = 0.0;  // degrees, as RenderOptions::tiltDegrees
    uint8_t dark = 0;
    uint8_t light = 255;
};

// Encodes payload and draws it as render asks. False, with *error set, when
// libzint refuses the payload.
bool RenderTestSymbol(const std::string& payload, const TestRender& render, GreyPicture* picture,
                      std::string* error);

}  // namespace bztest

#endif
