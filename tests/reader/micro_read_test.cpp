// MicroPDF417 read by the engine from pictures libzint draws: every one of
// the 34 versions at every quarter turn and with quiet zones of 0 to 3
// modules, a Macro MicroPDF417 segment's fields, a tilted symbol, one
// light on dark, symbols on a larger picture among other marks, damage
// within the check codewords and beyond them (no read, never a wrong one),
// and the format filter; PDF417 still reads as PDF417.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bzreader.h"
#include "core/micro_facts.h"
#include "reader/reader_views.h"
#include "support/micro_symbols.h"
#include "support/scene_render.h"

namespace {

using readertest::View;

bztest::GreyPicture Draw(const bztest::ZintSymbol& symbol, int quiet, int moduleWidth = 3, double tilt = 0.0,
                         uint8_t dark = 0, uint8_t light = 255) {
    bztest::RenderOptions options;
    options.moduleWidth = moduleWidth;
    options.rowHeight = 2 * moduleWidth;  // the usual two modules
    options.quietZone = quiet;
    options.tiltDegrees = tilt;
    options.dark = dark;
    options.light = light;
    return bztest::RenderSymbol(symbol, options);
}

std::string Text(const bzreader::ReadResult& r) { return std::string(r.payload.begin(), r.payload.end()); }

// Every version, each at the four quarter turns, the quiet zone running
// through 0 ... 3 modules with the version and the turn.
TEST(MicroRead, EveryVersionAtEveryQuarterTurnAndQuietZone) {
    int read = 0, tried = 0;
    for (int k = 0; k < bz::kMicroVersionCount; ++k) {
        const bz::MicroVersion& v = bz::kMicroVersions[k];
        std::string payload;
        bztest::ZintSymbol symbol;
        ASSERT_TRUE(bztest::MicroSymbolOfVersion(v.columns, v.rows, &payload, &symbol)) << k;
        for (int turn = 0; turn < 4; ++turn) {
            const int quiet = (k + turn) % 4;
            SCOPED_TRACE(std::to_string(v.columns) + "x" + std::to_string(v.rows) + " turn " +
                         std::to_string(turn) + " quiet " + std::to_string(quiet));
            const bztest::GreyPicture picture = bztest::QuarterTurned(Draw(symbol, quiet), turn);
            const bzreader::ReadResult r = bzreader::Read(View(picture));
            ++tried;
            EXPECT_EQ(r.status, bzreader::Status::Ok);
            if (r.status != bzreader::Status::Ok) continue;
            EXPECT_EQ(Text(r), payload);
            EXPECT_EQ(r.format, bzreader::Format::MicroPdf417);
            EXPECT_EQ(r.rows, v.rows);
            EXPECT_EQ(r.dataColumns, v.columns);
            EXPECT_EQ(r.ecLevel, -1);
            read += r.status == bzreader::Status::Ok && Text(r) == payload ? 1 : 0;
        }
    }
    EXPECT_EQ(read, tried);
}

// The corners come in reading order whatever the turn: the top-left
// corner is where row 0's left pattern begins.
TEST(MicroRead, CornersInReadingOrder) {
    std::string payload;
    bztest::ZintSymbol symbol;
    ASSERT_TRUE(bztest::MicroSymbolOfVersion(2, 11, &payload, &symbol));
    const int quiet = 2, module = 3;
    const bztest::GreyPicture upright = Draw(symbol, quiet, module);
    const double w = symbol.widthModules * module, h = symbol.rows * 2 * module, q = quiet * module;
    struct Case {
        int turn;
        double x, y;  // where the top-left corner lands
    };
    const Case cases[] = {{0, q, q}, {1, q + h, q}, {2, q + w, q + h}, {3, q, q + w}};
    for (const Case& c : cases) {
        const bztest::GreyPicture picture = bztest::QuarterTurned(upright, c.turn);
        const bzreader::ReadResult r = bzreader::Read(View(picture));
        ASSERT_EQ(r.status, bzreader::Status::Ok) << c.turn;
        EXPECT_NEAR(r.corners[0].x, c.x, 2.5 * module) << c.turn;
        EXPECT_NEAR(r.corners[0].y, c.y, 2.5 * module) << c.turn;
    }
}

TEST(MicroRead, MacroSegmentFields) {
    bztest::SymbolRequest request;
    request.family = bztest::ZintFamily::Micro;
    request.dataColumns = 3;
    request.payload = "second part of a file";
    request.appendIndex = 2;
    request.appendCount = 3;
    request.appendId = "017053";
    bztest::ZintSymbol symbol;
    std::string error;
    ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    const bztest::GreyPicture picture = Draw(symbol, 2);
    const bzreader::ReadResult r = bzreader::Read(View(picture));
    ASSERT_EQ(r.status, bzreader::Status::Ok);
    EXPECT_EQ(Text(r), request.payload);
    EXPECT_EQ(r.format, bzreader::Format::MicroPdf417);
    ASSERT_TRUE(r.macro.present);
    EXPECT_EQ(r.macro.segmentIndex, 1);  // libzint counts from 1, the block from 0
    EXPECT_EQ(r.macro.segmentCount, 3);
    EXPECT_EQ(r.macro.fileId, "017053");
    EXPECT_FALSE(r.macro.lastSegment);
}

struct LookCase {
    const char* what;
    int columns, rows;
    double tilt;
    uint8_t dark, light;
    int moduleWidth;
    int quiet;
};

const LookCase kLooks[] = {
    // Tilts near the coarse scan's worst (7.5 degrees off its lines), where
    // frames fitted along lines that cross the rows once outranked the
    // true one.
    {"tilted 7 degrees, no quiet zone", 4, 15, 7.0, 0, 255, 4, 0},
    {"tilted 7 degrees, modules of 3", 4, 15, 7.0, 0, 255, 3, 2},
    {"tilted 6 degrees", 4, 15, 6.0, 0, 255, 4, 2},
    {"tilted -7 degrees, no quiet zone", 4, 15, -7.0, 0, 255, 4, 0},
    {"tilted 10 degrees", 2, 11, 10.0, 0, 255, 4, 3},
    {"tilted -20 degrees", 2, 14, -20.0, 0, 255, 4, 3},
    {"tilted 40 degrees", 1, 20, 40.0, 30, 220, 4, 3},
    {"light on dark", 3, 12, 0.0, 255, 0, 3, 3},
    {"light on dark, tilted", 4, 8, 12.0, 230, 20, 4, 3},
    {"low contrast", 3, 20, 0.0, 90, 170, 3, 3},
};

TEST(MicroRead, TiltedAndLightOnDark) {
    for (const LookCase& c : kLooks) {
        SCOPED_TRACE(c.what);
        std::string payload;
        bztest::ZintSymbol symbol;
        ASSERT_TRUE(bztest::MicroSymbolOfVersion(c.columns, c.rows, &payload, &symbol));
        const bztest::GreyPicture picture = Draw(symbol, c.quiet, c.moduleWidth, c.tilt, c.dark, c.light);
        const bzreader::ReadResult r = bzreader::Read(View(picture));
        EXPECT_EQ(r.status, bzreader::Status::Ok);
        EXPECT_EQ(Text(r), payload);
        EXPECT_EQ(r.format, bzreader::Format::MicroPdf417);
    }
}

// A symbol on a larger picture, among other marks: the coarse scan finds
// it and the fine scan's window holds all of it, light on dark on a light
// page too (both polarities come from one view), and two symbols at once.
struct PlacedCase {
    const char* what;
    int columns, rows;
    double angleDegrees, moduleWidth;
    bool lightOnDark;
    int clutter;  // strokes and blocks drawn around the symbols
    bool twoSymbols;
};

const PlacedCase kPlaced[] = {
    {"on a page, turned 33 degrees", 2, 17, 33.0, 3.0, false, 0, false},
    {"light on dark on a light page", 3, 8, -12.0, 3.0, true, 0, false},
    {"among strokes and blocks, modules of 2.2 pixels", 1, 24, 71.0, 2.2, false, 60, false},
    {"two symbols among strokes", 4, 10, 5.0, 2.5, false, 40, true},
};

TEST(MicroRead, OnALargerPicture) {
    for (const PlacedCase& c : kPlaced) {
        SCOPED_TRACE(c.what);
        bztest::SceneRandom random(2027);
        bztest::SceneCanvas canvas(900, 700, 225);
        for (int i = 0; i < c.clutter; ++i) {
            const double x = random.Uniform(0, 900), y = random.Uniform(0, 700);
            if (i % 2 == 0)
                canvas.Line(x, y, x + random.Uniform(-200, 200), y + random.Uniform(-200, 200), random.Uniform(1, 5), 30);
            else
                canvas.FillRectangle(x, y, random.Uniform(4, 60), random.Uniform(4, 60), random.Uniform(0, 180), 60);
        }
        std::vector<std::string> payloads;
        const int count = c.twoSymbols ? 2 : 1;
        for (int k = 0; k < count; ++k) {
            std::string payload;
            bztest::ZintSymbol symbol;
            ASSERT_TRUE(bztest::MicroSymbolOfVersion(c.columns, c.rows - 2 * k, &payload, &symbol));
            payloads.push_back(payload);
            bztest::Placement placement;
            placement.centerX = count == 1 ? 450.0 : 250.0 + 400.0 * k;
            placement.centerY = count == 1 ? 350.0 : 200.0 + 300.0 * k;
            placement.moduleWidth = c.moduleWidth;
            placement.angleDegrees = c.angleDegrees + 20.0 * k;
            placement.quietZone = 2;
            const double noOffsets[8] = {0, 0, 0, 0, 0, 0, 0, 0};
            const bztest::ModuleGrid grid = bztest::GridOf(symbol, 2.0);
            canvas.DrawAt(grid, bztest::PlacementQuad(grid, placement, noOffsets, 0), placement.quietZone,
                          c.lightOnDark ? 235 : 15, c.lightOnDark ? 15 : 235);
        }
        const std::vector<bzreader::ReadResult> all = bzreader::ReadAll(View(canvas.picture()));
        std::vector<std::string> read;
        for (const bzreader::ReadResult& r : all) {
            EXPECT_EQ(r.format, bzreader::Format::MicroPdf417);
            read.push_back(Text(r));
        }
        std::sort(read.begin(), read.end());
        std::sort(payloads.begin(), payloads.end());
        EXPECT_EQ(read, payloads);
    }
}

// Codewords wiped to paper: within the check codewords (less the two the
// corrector keeps back) they are filled in; beyond them nothing is read,
// never a wrong payload.
TEST(MicroRead, DamageWithinAndBeyondTheCheckCodewords) {
    std::string payload;
    bztest::ZintSymbol symbol;
    ASSERT_TRUE(bztest::MicroSymbolOfVersion(4, 20, &payload, &symbol));  // 26 check codewords
    const int module = 3, quiet = 2;
    struct Case {
        int wipedRows;  // of the first data column, from row 2
        bool reads;
    };
    // 6 rows: 12 codewords, within 26 - 2; 18 rows (2 to 19, the last):
    // 36, beyond.
    for (const Case c : {Case{6, true}, Case{18, false}}) {
        SCOPED_TRACE(c.wipedRows);
        bztest::GreyPicture picture = Draw(symbol, quiet, module);
        // Data columns 1 and 2 (left of the centre pattern) of each wiped row.
        const int from = (quiet + bz::MicroColumnStart(4, 0)) * module;
        const int to = (quiet + bz::MicroColumnStart(4, 1) + 17) * module;
        const int last = (quiet + 2 * (2 + c.wipedRows)) * module;
        ASSERT_LE(last, picture.height);
        ASSERT_LE(to, picture.width);
        for (int y = (quiet + 2 * 2) * module; y < last; ++y)
            for (int x = from; x < to; ++x) picture.pixels[static_cast<size_t>(y) * picture.width + x] = 255;
        const bzreader::ReadResult r = bzreader::Read(View(picture));
        if (c.reads) {
            ASSERT_EQ(r.status, bzreader::Status::Ok);
            EXPECT_EQ(Text(r), payload);
            EXPECT_GE(r.erasures + r.codewordsCorrected, 2 * c.wipedRows - 2);
        } else {
            EXPECT_NE(r.status, bzreader::Status::Ok) << Text(r);
        }
    }
}

// Only the formats asked for: a MicroPDF417 symbol is not reported where
// PDF417 alone is asked, and a PDF417 symbol still reads as PDF417.
TEST(MicroRead, FormatsAskedForAndPdf417Unchanged) {
    std::string payload;
    bztest::ZintSymbol symbol;
    ASSERT_TRUE(bztest::MicroSymbolOfVersion(2, 8, &payload, &symbol));
    const bztest::GreyPicture micro = Draw(symbol, 2);
    bzreader::ReadOptions pdf417Only;
    pdf417Only.formats = bzreader::FormatFlag(bzreader::Format::Pdf417);
    EXPECT_EQ(bzreader::Read(View(micro), pdf417Only).status, bzreader::Status::NotFound);
    bzreader::ReadOptions microOnly;
    microOnly.formats = bzreader::FormatFlag(bzreader::Format::MicroPdf417);
    EXPECT_EQ(Text(bzreader::Read(View(micro), microOnly)), payload);

    bztest::GreyPicture pdf417;
    std::string error;
    ASSERT_TRUE(bztest::RenderTestSymbol("a PDF417 symbol", bztest::TestRender{3, 3}, &pdf417, &error)) << error;
    const bzreader::ReadResult r = bzreader::Read(View(pdf417));
    ASSERT_EQ(r.status, bzreader::Status::Ok);
    EXPECT_EQ(r.format, bzreader::Format::Pdf417);
    EXPECT_EQ(Text(r), "a PDF417 symbol");
    EXPECT_EQ(bzreader::Read(View(pdf417), microOnly).status, bzreader::Status::NotFound);
}

}  // namespace
