// Symbols read from one guard pattern's side: libzint's compact PDF417 (no
// right row indicator, a one-module stop bar) at every quarter turn,
// tilted, in perspective, light on dark and mirrored; and libzint PDF417
// pictures with the right part or the left start pattern cut off, read
// from the other side's row indicator, the lost codewords as erasures, and
// not read at all where they exceed the correction's margin.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bzreader.h"
#include "reader/binarize.h"
#include "reader/locate.h"
#include "reader/one_sided_read.h"
#include "reader/reader_views.h"
#include "support/micro_symbols.h"
#include "support/picture_flips.h"
#include "support/scene_render.h"
#include "support/zint_render.h"

namespace {

using bztest::FlippedLeftRight;
using readertest::Bytes;
using readertest::View;

// The columns [x0, x1) of the picture: a symbol cut by the picture's edge.
bztest::GreyPicture Columns(const bztest::GreyPicture& p, int x0, int x1) {
    bztest::GreyPicture out;
    out.width = x1 - x0;
    out.height = p.height;
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = x0; x < x1; ++x)
            out.pixels[static_cast<size_t>(y) * out.width + (x - x0)] = p.pixels[static_cast<size_t>(y) * p.width + x];
    return out;
}

bztest::ZintSymbol Encode(bztest::ZintFamily family, const std::string& payload, int columns, int level) {
    bztest::SymbolRequest request;
    request.payload = payload;
    request.family = family;
    request.dataColumns = columns;
    request.ecLevel = level;
    bztest::ZintSymbol symbol;
    std::string error;
    EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    return symbol;
}

struct CompactCase {
    const char* payload;
    int columns;
    double angle;        // degrees, clockwise
    double perspective;  // as Placement::perspective
    bool lightOnDark;
    bool mirrored;
};

// A compact symbol drawn onto a canvas as the case asks (seeded
// perspective), with its quiet zone of 2 modules.
bztest::GreyPicture DrawCompact(const CompactCase& c, const bztest::ZintSymbol& symbol) {
    const bztest::ModuleGrid grid = bztest::GridOf(symbol, 3.0);
    const int side = 3 * (grid.columns + 3 * grid.rows) + 60;
    const uint8_t ground = c.lightOnDark ? 30 : 230;
    bztest::SceneCanvas canvas(side, side, ground);
    bztest::Placement placement;
    placement.centerX = side / 2.0;
    placement.centerY = side / 2.0;
    placement.moduleWidth = 3.0;
    placement.angleDegrees = c.angle;
    placement.perspective = c.perspective;
    bztest::SceneRandom random(417);
    canvas.Draw(grid, placement, c.lightOnDark ? 235 : 20, c.lightOnDark ? 30 : 235, random);
    return c.mirrored ? FlippedLeftRight(canvas.picture()) : canvas.picture();
}

// libzint's compact symbols read wherever PDF417 is: the layout from the
// left row indicator, the format named, mirrored symbols marked.
TEST(CompactPdf417, ReadAtEveryTurnTiltPerspectivePolarityAndMirrored) {
    const CompactCase cases[] = {
        {"compact upright", 4, 0.0, 0.0, false, false},
        {"compact a quarter turn 0123456789", 3, 90.0, 0.0, false, false},
        {"compact upside down", 5, 180.0, 0.0, false, false},
        {"compact three quarters", 2, 270.0, 0.0, false, false},
        {"compact tilted by 23 degrees", 3, 23.0, 0.0, false, false},
        {"compact in perspective", 4, -12.0, 0.03, false, false},
        // Keystones whose rows run well off square to the start edge: the
        // stop bar is looked for along the symbol's top and bottom sides.
        {"compact keystoned by 5 percent", 4, -12.0, 0.05, false, false},
        {"compact keystoned by 6 percent, turned", 3, 160.0, 0.06, false, false},
        {"compact light on dark", 3, 140.0, 0.0, true, false},
        {"compact seen from behind", 4, 10.0, 0.0, false, true},
        {"one column", 1, 300.0, 0.0, false, false},
    };
    for (const CompactCase& c : cases) {
        const bztest::ZintSymbol symbol = Encode(bztest::ZintFamily::Compact, c.payload, c.columns, 3);
        ASSERT_EQ(symbol.widthModules, 17 * (c.columns + 2) + 1) << c.payload;
        const bztest::GreyPicture picture = DrawCompact(c, symbol);
        const bzreader::ReadResult r = bzreader::Read(View(picture));
        ASSERT_EQ(r.status, bzreader::Status::Ok) << c.payload;
        EXPECT_EQ(Bytes(r), c.payload);
        EXPECT_EQ(r.format, bzreader::Format::CompactPdf417) << c.payload;
        EXPECT_EQ(r.rows, symbol.rows) << c.payload;
        EXPECT_EQ(r.dataColumns, c.columns) << c.payload;
        EXPECT_EQ(r.ecLevel, 3) << c.payload;
        EXPECT_EQ(r.mirrored, c.mirrored) << c.payload;
        EXPECT_EQ(r.path, bzreader::ReadPath::Engine) << c.payload;
    }
}

// A read that asks for PDF417 only does not report a compact symbol; a
// whole PDF417 symbol is still named PDF417, not compact.
TEST(CompactPdf417, FormatsAskedForAndPdf417KeepsItsName) {
    const CompactCase upright{"only if asked", 3, 0.0, 0.0, false, false};
    const bztest::GreyPicture compact =
        DrawCompact(upright, Encode(bztest::ZintFamily::Compact, upright.payload, 3, 2));
    bzreader::ReadOptions pdf417Only;
    pdf417Only.formats = bzreader::FormatFlag(bzreader::Format::Pdf417);
    EXPECT_EQ(bzreader::Read(View(compact), pdf417Only).status, bzreader::Status::NotFound);
    bzreader::ReadOptions compactOnly;
    compactOnly.formats = bzreader::FormatFlag(bzreader::Format::CompactPdf417);
    EXPECT_EQ(bzreader::Read(View(compact), compactOnly).status, bzreader::Status::Ok);

    for (const double angle : {0.0, 90.0, 200.0}) {
        const CompactCase whole{"a whole PDF417 symbol", 3, angle, 0.0, false, false};
        const bztest::GreyPicture picture =
            DrawCompact(whole, Encode(bztest::ZintFamily::Pdf417, whole.payload, 3, 2));
        const bzreader::ReadResult r = bzreader::Read(View(picture));
        ASSERT_EQ(r.status, bzreader::Status::Ok) << angle;
        EXPECT_EQ(Bytes(r), whole.payload);
        EXPECT_EQ(r.format, bzreader::Format::Pdf417) << angle;
        // Asked for compact symbols only, the PDF417 symbol is not one.
        EXPECT_NE(bzreader::Read(View(picture), compactOnly).status, bzreader::Status::Ok) << angle;
    }
}

struct KeystoneCase {
    int columns;
    double farGrowth;  // the far side's height over the start edge's
    int quarterTurns;
};

// A compact symbol keystoned so that its start edge is the side farther
// away: its modules widen toward the stop bar, which lies well past where
// the start edge's module puts it. The stop bar is still found and the
// symbol named compact, not read from its left indicator as a PDF417
// symbol whose right part is lost.
TEST(CompactPdf417, StopBarFoundWhereTheFarModulesAreWider) {
    const KeystoneCase cases[] = {
        {6, 1.10, 0}, {8, 1.12, 0}, {7, 1.15, 1}, {6, 1.12, 2}, {4, 1.15, 3},
    };
    const std::string payload = "keystoned compact 0123456789";
    for (const KeystoneCase& c : cases) {
        const bztest::ZintSymbol symbol = Encode(bztest::ZintFamily::Compact, payload, c.columns, 3);
        const bztest::ModuleGrid grid = bztest::GridOf(symbol, 3.0);
        const double module = 3.0, left = 60.0, top = 60.0;
        const double width = module * grid.columns * (1.0 + c.farGrowth) / 2.0;
        const double height = module * 3.0 * grid.rows;
        const double grow = 0.5 * (c.farGrowth - 1.0) * height;
        bztest::Quad quad;
        quad.corners[0] = {left, top};
        quad.corners[1] = {left + width, top - grow};
        quad.corners[2] = {left + width, top + height + grow};
        quad.corners[3] = {left, top + height};
        bztest::SceneCanvas canvas(static_cast<int>(width + 2 * left), static_cast<int>(height + 2 * top), 230);
        canvas.DrawAt(grid, quad, 2, 20, 235);
        const bztest::GreyPicture picture = bztest::QuarterTurned(canvas.picture(), c.quarterTurns);
        const bzreader::ReadResult r = bzreader::Read(View(picture));
        ASSERT_EQ(r.status, bzreader::Status::Ok) << c.columns << " " << c.farGrowth;
        EXPECT_EQ(Bytes(r), payload);
        EXPECT_EQ(r.format, bzreader::Format::CompactPdf417) << c.columns << " " << c.farGrowth;
        EXPECT_EQ(r.dataColumns, c.columns);
    }
}

// The locator pairs a compact symbol's start edge with nothing; the
// indicator beside it gives libzint's rows, columns and level.
TEST(CompactPdf417, TheLoneStartEdgeGivesTheLayout) {
    const bztest::ZintSymbol symbol = Encode(bztest::ZintFamily::Compact, "layout from the left", 4, 4);
    bztest::RenderOptions options;
    options.moduleWidth = 3;
    options.rowHeight = 9;
    options.quietZone = 4;
    const bztest::GreyPicture picture = bztest::RenderSymbol(symbol, options);
    const bz::GreyView view{picture.pixels.data(), picture.width, picture.height};
    const bz::engine::BinaryImage binary = bz::engine::Binarize(view, false);
    bz::engine::LocateStats stats;
    EXPECT_TRUE(bz::engine::LocateSymbols(binary, bz::engine::LocateOptions(), &stats).empty());
    ASSERT_FALSE(stats.loneEdges.empty());
    const bz::engine::LoneEdge& edge = stats.loneEdges[0];
    EXPECT_EQ(edge.kind, bz::engine::kStartGuard);
    EXPECT_NEAR(edge.top.y, 4 * 3, 3.0);
    EXPECT_NEAR(edge.bottom.y, 4 * 3 + symbol.rows * 9, 3.0);
    bz::engine::SideLayout layout;
    ASSERT_TRUE(bz::engine::ReadSideLayout(view, binary, false, edge, &layout));
    EXPECT_EQ(layout.rows, symbol.rows);
    EXPECT_EQ(layout.dataColumns, 4);
    EXPECT_EQ(layout.ecLevel, 4);
}

struct CutCase {
    const char* what;
    int columns;
    int level;
    // The picture keeps modules [keepFrom, keepTo) of the symbol's row
    // (the quiet zone on the side kept); -1 for the symbol's end.
    int keepFrom;
    int keepTo;
    bool quarterTurn;
    bool readable;
};

// libzint PDF417 pictures cut by the picture's edge: read from the side
// kept where the lost data codewords stay within the check codewords less
// two, and not read (never wrongly) where they do not.
TEST(OneSidedPdf417, CutPicturesAreReadFromTheSideKept) {
    const std::string payload = "one side of the symbol is enough 0123456789";
    // 4 data columns: the start pattern and left indicator take modules
    // 0 ... 33, data column k modules 34 + 17 k ..., the right indicator
    // 102 ... 118, the stop pattern 119 ... 136.
    const CutCase cases[] = {
        {"cut through the right indicator", 4, 3, -4, 110, false, true},
        {"cut through the last data column", 4, 4, -4, 93, false, true},
        {"cut through the last data column, turned", 4, 4, -4, 93, true, true},
        {"cut through the start pattern", 4, 3, 9, -1, false, true},
        {"cut through the start pattern, turned", 4, 3, 9, -1, true, true},
        {"a data column lost beyond the margin", 4, 1, -4, 93, false, false},
    };
    for (const CutCase& c : cases) {
        const bztest::ZintSymbol symbol = Encode(bztest::ZintFamily::Pdf417, payload, c.columns, c.level);
        ASSERT_EQ(symbol.dataColumns, c.columns);
        // The lost column's codewords are erasures: within the margin only
        // where the level says the case is readable.
        const int checks = 2 << c.level;
        const bool lostColumn = c.keepTo >= 0 && c.keepTo < 17 * (c.columns + 2);
        if (lostColumn) {
            ASSERT_EQ(symbol.rows <= checks - 2, c.readable) << c.what;
        }
        bztest::RenderOptions options;
        options.moduleWidth = 3;
        options.rowHeight = 9;
        options.quietZone = 4;
        const bztest::GreyPicture whole = bztest::RenderSymbol(symbol, options);
        const int x0 = c.keepFrom < 0 ? 0 : (options.quietZone + c.keepFrom) * options.moduleWidth;
        const int x1 = c.keepTo < 0 ? whole.width : (options.quietZone + c.keepTo) * options.moduleWidth;
        bztest::GreyPicture picture = Columns(whole, x0, x1);
        if (c.quarterTurn) picture = bztest::QuarterTurned(picture, 1);
        const bzreader::ReadResult r = bzreader::Read(View(picture));
        if (!c.readable) {
            EXPECT_EQ(r.status, bzreader::Status::NotFound) << c.what;
            EXPECT_TRUE(r.payload.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(r.status, bzreader::Status::Ok) << c.what;
        EXPECT_EQ(Bytes(r), payload) << c.what;
        EXPECT_EQ(r.format, bzreader::Format::Pdf417) << c.what;
        EXPECT_EQ(r.rows, symbol.rows) << c.what;
        EXPECT_EQ(r.dataColumns, c.columns) << c.what;
        if (lostColumn) {
            EXPECT_GE(r.erasures, symbol.rows) << c.what;
        }
    }
}

// A PDF417 symbol cut off inside its right indicator, at every module
// of it: the indicator's first bar with the picture's edge after it looks
// like a compact stop bar followed by quiet zone, but the symbol is still
// named PDF417, never compact.
TEST(OneSidedPdf417, CutThroughTheRightIndicatorStaysPdf417) {
    const std::string payload = "cut inside the right indicator";
    const bztest::ZintSymbol symbol = Encode(bztest::ZintFamily::Pdf417, payload, 4, 3);
    ASSERT_EQ(symbol.dataColumns, 4);
    bztest::RenderOptions options;
    options.moduleWidth = 3;
    options.rowHeight = 9;
    options.quietZone = 4;
    const bztest::GreyPicture whole = bztest::RenderSymbol(symbol, options);
    // The right indicator takes modules 102 ... 118 (see above).
    int read = 0;
    for (int keepTo = 103; keepTo <= 119; ++keepTo) {
        const bztest::GreyPicture picture = Columns(whole, 0, (options.quietZone + keepTo) * options.moduleWidth);
        for (const bool mirrored : {false, true}) {
            const bzreader::ReadResult r = bzreader::Read(View(mirrored ? FlippedLeftRight(picture) : picture));
            if (r.status != bzreader::Status::Ok) continue;
            ++read;
            EXPECT_EQ(Bytes(r), payload) << keepTo;
            EXPECT_EQ(r.format, bzreader::Format::Pdf417) << keepTo << " mirrored " << mirrored;
        }
    }
    // Every data codeword is whole in each picture: they all read.
    EXPECT_EQ(read, 2 * 17);
}

}  // namespace
