// The locator's seams driven by what PDF417 alone does not need: a second
// guard-pattern set, compact PDF417's (its rows end in a one-module stop
// bar, with no right row indicator), handed to the line scanner and the
// outline fitting through LocateOptions; and binary views from a second
// binarizer, the histogram's, handed to LocateSymbols. Pictures: stripes of
// this file's own, where every match's place is known to the pixel, and
// libzint's compact PDF417 (BARCODE_PDF417COMP) in quarter turns. (At
// other angles the compact set's lone bar also matches where scan lines
// leave the symbol through its top or bottom, and those matches spoil the
// stop edge: a compact reader needs more than this set; the seam is what
// is shown here.)
#include <gtest/gtest.h>
#include <zint.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/symbol_facts.h"
#include "reader/binarize.h"
#include "reader/guard_patterns.h"
#include "reader/histogram_binarize.h"
#include "reader/locate.h"
#include "support/scene_render.h"
#include "support/zint_render.h"

namespace {

using bz::GreyView;
using bz::engine::Binarize;
using bz::engine::Binarizer;
using bz::engine::GuardPatternSet;
using bz::engine::GuardRole;
using bz::engine::LocateOptions;
using bz::engine::LocateStats;
using bz::engine::LocateSymbols;
using bz::engine::MakeGuardPattern;
using bz::engine::Point;
using bz::engine::Quad;
using bz::engine::SymbolFrame;

constexpr double kPi = 3.14159265358979323846;

// Compact PDF417: PDF417's start pattern; the stop pattern is one bar one
// module wide, which must be followed by a quiet zone wider than any space
// inside a symbol (codeword spaces are at most 6 modules) or every narrow
// bar before a wide space would be taken for it. The narrowest symbol is
// 52 modules (start, left row indicator, one data column, the bar).
constexpr int32_t kStopBar[] = {1};
constexpr GuardPatternSet kCompactGuards{MakeGuardPattern(bz::kStartWidths), MakeGuardPattern(kStopBar, 7),
                                         30};
static_assert(bz::engine::IsValidGuardPatternSet(kCompactGuards), "the compact set fits the scanner");

GreyView ViewOf(const bztest::GreyPicture& picture) {
    return GreyView{picture.pixels.data(), picture.width, picture.height};
}

struct Located {
    std::vector<SymbolFrame> frames;
    LocateStats stats;
};

Located Locate(const bztest::GreyPicture& picture, const GuardPatternSet& guards,
               const Binarizer& binarizer = bz::engine::kBlockBinarizer, int32_t directions = 36) {
    LocateOptions options;
    options.guards = &guards;
    options.scanDirections = directions;
    Located out;
    out.frames = LocateSymbols(Binarize(ViewOf(picture), false, binarizer), options, &out.stats);
    return out;
}

int32_t CountRole(const LocateStats& stats, GuardRole role) {
    return static_cast<int32_t>(std::count(stats.hitRoles.begin(), stats.hitRoles.end(), role));
}

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

double WorstCorner(const Quad& found, const Quad& truth) {
    return std::max({Distance(found.topLeft, truth.topLeft), Distance(found.topRight, truth.topRight),
                     Distance(found.bottomRight, truth.bottomRight),
                     Distance(found.bottomLeft, truth.bottomLeft)});
}

// Distance of p from the segment a-b.
double FromSegment(Point p, Point a, Point b) {
    const double lx = b.x - a.x, ly = b.y - a.y;
    const double t = std::clamp(((p.x - a.x) * lx + (p.y - a.y) * ly) / (lx * lx + ly * ly), 0.0, 1.0);
    return Distance(p, Point{a.x + t * lx, a.y + t * ly});
}

// ---- Stripes: every match's place known to the pixel ----------------------

// Element widths in modules, bar first, bars and spaces in turn.
using Widths = std::vector<int32_t>;

const Widths kStart(std::begin(bz::kStartWidths), std::end(bz::kStartWidths));
const Widths kStop(std::begin(bz::kStopWidths), std::end(bz::kStopWidths));
const Widths kCodewords = {2, 2, 1, 3, 1, 1, 4, 3, 1, 1, 5, 1, 2, 3, 1, 3};  // two of 17 modules

Widths Join(std::initializer_list<Widths> parts) {
    Widths all;
    for (const Widths& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

struct StripeLayout {
    const char* name;
    Widths symbol;       // what one row reads from the start side
    bool mirrored;       // drawn right to left
    int32_t quietAfter;  // white modules after the symbol (before it when mirrored), then a dark bar
};

constexpr int32_t kStripeModule = 3;  // pixels
constexpr int32_t kStripeQuiet = 12;  // modules of white on the open side
constexpr int32_t kStripeTop = 12;    // the rows' first and last pixel row
constexpr int32_t kStripeBottom = 59;

struct Stripes {
    bztest::GreyPicture picture;
    double startEdge = 0, stopEdge = 0;  // x of the outer edges
};

// The row drawn as upright stripes from kStripeTop to kStripeBottom: white
// all round, and where quietAfter is less than kStripeQuiet, a dark bar
// of 10 modules that far beyond the stop side.
Stripes DrawStripes(const StripeLayout& layout) {
    Widths row = layout.symbol;
    int32_t modules = 0;
    for (int32_t w : row) modules += w;
    const bool barBeyond = layout.quietAfter < kStripeQuiet;
    const int32_t total =
        kStripeQuiet + modules + (barBeyond ? layout.quietAfter + 10 + kStripeQuiet : kStripeQuiet);
    Stripes s;
    s.picture.width = total * kStripeModule;
    s.picture.height = kStripeBottom + kStripeTop + 1;
    s.picture.pixels.assign(static_cast<std::size_t>(s.picture.width) * s.picture.height, 255);
    // Dark module spans as they read from the start side.
    std::vector<std::pair<int32_t, int32_t>> dark;
    int32_t at = kStripeQuiet;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i % 2 == 0) dark.emplace_back(at, at + row[i]);
        at += row[i];
    }
    if (barBeyond) dark.emplace_back(at + layout.quietAfter, at + layout.quietAfter + 10);
    s.startEdge = kStripeQuiet * kStripeModule;
    s.stopEdge = (kStripeQuiet + modules) * kStripeModule;
    for (auto& span : dark) {
        int32_t x0 = span.first * kStripeModule, x1 = span.second * kStripeModule;
        if (layout.mirrored) {
            std::swap(x0, x1);
            x0 = s.picture.width - x0;
            x1 = s.picture.width - x1;
        }
        for (int32_t y = kStripeTop; y <= kStripeBottom; ++y)
            for (int32_t x = x0; x < x1; ++x)
                s.picture.pixels[static_cast<std::size_t>(y) * s.picture.width + x] = 0;
    }
    if (layout.mirrored) {
        s.startEdge = s.picture.width - s.startEdge;
        s.stopEdge = s.picture.width - s.stopEdge;
    }
    return s;
}

struct StripeCase {
    StripeLayout layout;
    const GuardPatternSet* guards;
    bool stopSeen;  // whether the set's stop pattern is there to be matched
};

void PrintTo(const StripeCase& c, std::ostream* os) {
    *os << c.layout.name << (c.guards == &kCompactGuards ? " with the compact set" : " with PDF417's set");
}

class StripeMatches : public ::testing::TestWithParam<StripeCase> {};

// Scan lines along the rows only: every line through the rows matches the
// start pattern where it is, and the set's stop pattern where it is or
// nowhere, and the outline follows the stripes exactly.
TEST_P(StripeMatches, WhereThePatternsAre) {
    const StripeCase c = GetParam();
    const Stripes s = DrawStripes(c.layout);
    const Located found = Locate(s.picture, *c.guards, bz::engine::kBlockBinarizer, 1);
    const int32_t lines = (kStripeBottom - kStripeTop + 1) / 2;  // one every other pixel row
    ASSERT_EQ(found.stats.hitPoints.size(), found.stats.hitRoles.size());
    int32_t counted[2] = {0, 0};
    for (std::size_t i = 0; i < found.stats.hitPoints.size(); ++i) {
        const Point p = found.stats.hitPoints[i];
        const GuardRole role = found.stats.hitRoles[i];
        ++counted[role];
        EXPECT_NEAR(p.x, role == bz::engine::kStartGuard ? s.startEdge : s.stopEdge, 0.5)
            << "role " << static_cast<int>(role) << " at y " << p.y;
        EXPECT_GE(p.y, kStripeTop);
        EXPECT_LE(p.y, kStripeBottom + 1);
    }
    EXPECT_GE(counted[bz::engine::kStartGuard], lines - 1);
    EXPECT_LE(counted[bz::engine::kStartGuard], lines + 1);
    if (!c.stopSeen) {
        EXPECT_EQ(counted[bz::engine::kStopGuard], 0);
        EXPECT_TRUE(found.frames.empty());
        return;
    }
    EXPECT_GE(counted[bz::engine::kStopGuard], lines - 1);
    EXPECT_LE(counted[bz::engine::kStopGuard], lines + 1);
    ASSERT_EQ(found.frames.size(), 1u);
    // Top is on the left of the reading direction: below, when the row
    // reads right to left.
    const double top = c.layout.mirrored ? kStripeBottom + 1 : kStripeTop;
    const double bottom = c.layout.mirrored ? kStripeTop : kStripeBottom + 1;
    const Quad truth{{s.startEdge, top}, {s.stopEdge, top}, {s.stopEdge, bottom}, {s.startEdge, bottom}};
    EXPECT_LE(WorstCorner(found.frames[0].corners, truth), 1.0);
    EXPECT_NEAR(found.frames[0].moduleWidth, kStripeModule, 0.3);
}

const StripeLayout kPdf417Row{"pdf417", Join({kStart, kCodewords, kStop}), false, kStripeQuiet};
const StripeLayout kCompactRow{"compact", Join({kStart, kCodewords, {1}}), false, kStripeQuiet};
const StripeLayout kCompactMirrored{"compact_mirrored", Join({kStart, kCodewords, {1}}), true, kStripeQuiet};
// Five white modules, then a bar: less quiet than the compact set asks.
const StripeLayout kCompactCramped{"compact_cramped", Join({kStart, kCodewords, {1}}), false, 5};

INSTANTIATE_TEST_SUITE_P(Sets, StripeMatches,
                         ::testing::Values(StripeCase{kPdf417Row, &bz::engine::kPdf417Guards, true},
                                           // The stop pattern ends with a one-module bar: the compact set's
                                           // stop is matched there.
                                           StripeCase{kPdf417Row, &kCompactGuards, true},
                                           // PDF417's set sees the start pattern and no stop pattern.
                                           StripeCase{kCompactRow, &bz::engine::kPdf417Guards, false},
                                           StripeCase{kCompactRow, &kCompactGuards, true},
                                           StripeCase{kCompactMirrored, &kCompactGuards, true},
                                           StripeCase{kCompactCramped, &kCompactGuards, false}),
                         [](const ::testing::TestParamInfo<StripeCase>& info) {
                             return std::string(info.param.layout.name) + "_" +
                                    (info.param.guards == &kCompactGuards ? "compact_set" : "pdf417_set");
                         });

// ---- Pictures by libzint, turned --------------------------------------

// A grid turned clockwise by `degrees` about the middle of a picture that
// leaves 15 modules of white beyond it all round, and the grid's outer
// corners (start side left, row 0 on top). 15 modules is less than 7
// times a row's 3 modules (the compact set's quiet zone), so that a line
// down a bar column does not end in a match.
struct TurnedScene {
    bztest::GreyPicture picture;
    Quad truth;
};

TurnedScene DrawTurned(const bztest::ModuleGrid& grid, double degrees, double module) {
    const double w = grid.columns * module, h = grid.rows * grid.rowHeight * module;
    const double a = degrees * kPi / 180, cs = std::cos(a), sn = std::sin(a);
    const double margin = 15 * module;
    const int width = static_cast<int>(std::ceil(std::fabs(w * cs) + std::fabs(h * sn) + 2 * margin));
    const int height = static_cast<int>(std::ceil(std::fabs(w * sn) + std::fabs(h * cs) + 2 * margin));
    bztest::SceneCanvas canvas(width, height, 255);
    const double corner[4][2] = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    bztest::Quad quad;
    Point p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = Point{width / 2.0 + cs * corner[i][0] - sn * corner[i][1],
                     height / 2.0 + sn * corner[i][0] + cs * corner[i][1]};
        quad.corners[i] = bztest::ScenePoint{p[i].x, p[i].y};
    }
    canvas.DrawAt(grid, quad, 2, 0, 255);
    TurnedScene scene;
    scene.picture = canvas.picture();
    scene.truth = Quad{p[0], p[1], p[2], p[3]};
    return scene;
}

const Binarizer* const kBothBinarizers[] = {&bz::engine::kBlockBinarizer, &bz::engine::kHistogramBinarizer};

const char* NameOf(const Binarizer* binarizer) {
    return binarizer == &bz::engine::kBlockBinarizer ? "block binarizer" : "histogram binarizer";
}

// ---- Compact PDF417 ------------------------------------------------------

struct CompactCase {
    double degrees;  // a multiple of 90
    double module;   // pixels
    int dataColumns;
};

void PrintTo(const CompactCase& c, std::ostream* os) {
    *os << c.dataColumns << " columns, modules of " << c.module << " px, turned by " << c.degrees;
}

class CompactSymbol : public ::testing::TestWithParam<CompactCase> {};

// Scan lines along the rows and down the columns: PDF417's set matches the
// start pattern and no stop pattern, and makes no outline; the compact set
// matches the stop bar on every line that crosses the rows (as often as
// the start pattern) and makes the symbol's outline, from either
// binarizer's view.
TEST_P(CompactSymbol, LocatedThroughItsOwnSet) {
    const CompactCase c = GetParam();
    bztest::ModuleGrid grid;
    std::string error;
    ASSERT_TRUE(bztest::EncodeZintGrid(BARCODE_PDF417COMP, "Compact 0123456789 ABCDEFGH", 3.0, &grid, &error,
                                       2, c.dataColumns))
        << error;
    ASSERT_EQ(grid.columns, 17 * (c.dataColumns + 2) + 1);  // no right row indicator, a bar for a stop
    const TurnedScene scene = DrawTurned(grid, c.degrees, c.module);
    for (const Binarizer* binarizer : kBothBinarizers) {
        SCOPED_TRACE(NameOf(binarizer));
        const Located pdf = Locate(scene.picture, bz::engine::kPdf417Guards, *binarizer, 2);
        const int32_t starts = CountRole(pdf.stats, bz::engine::kStartGuard);
        EXPECT_GE(starts, 5);
        EXPECT_EQ(CountRole(pdf.stats, bz::engine::kStopGuard), 0);
        EXPECT_TRUE(pdf.frames.empty());

        const Located compact = Locate(scene.picture, kCompactGuards, *binarizer, 2);
        int32_t startsOnEdge = 0, stopsOnEdge = 0;
        for (std::size_t i = 0; i < compact.stats.hitPoints.size(); ++i) {
            const Point p = compact.stats.hitPoints[i];
            if (compact.stats.hitRoles[i] == bz::engine::kStartGuard)
                startsOnEdge += FromSegment(p, scene.truth.topLeft, scene.truth.bottomLeft) <= c.module;
            else
                stopsOnEdge += FromSegment(p, scene.truth.topRight, scene.truth.bottomRight) <= c.module;
        }
        EXPECT_EQ(CountRole(compact.stats, bz::engine::kStartGuard), starts);  // the same start pattern
        EXPECT_EQ(startsOnEdge, starts);
        EXPECT_NEAR(stopsOnEdge, starts, 1);
        ASSERT_EQ(compact.frames.size(), 1u);
        EXPECT_LE(WorstCorner(compact.frames[0].corners, scene.truth), c.module);
        EXPECT_NEAR(compact.frames[0].moduleWidth, c.module, 0.35 * c.module);
        EXPECT_FALSE(compact.frames[0].hasMended);
    }
}

INSTANTIATE_TEST_SUITE_P(Turns, CompactSymbol,
                         ::testing::Values(CompactCase{0, 3, 2}, CompactCase{90, 4, 1},
                                           CompactCase{180, 3, 3}, CompactCase{270, 2.5, 5}));

// ---- The binarizer seam ---------------------------------------------------

// A PDF417 symbol by libzint turned by 20 degrees, on paper that is even or
// whose light falls off from 255 on the left to about 70 on the right (the
// ink, 0, picks up some of the ambient grey). Either binarizer's view
// locates it under even light. With the light falling off, the block
// binarizer's still does; the histogram binarizer's one grey level turns
// the dark side's paper into bars, and LocateSymbols given that view finds
// nothing: the view is the chosen binarizer's.
TEST(BinarizerSeam, LocateSymbolsSeesTheChosenBinarizersView) {
    bztest::SymbolRequest request;
    request.payload = "Binarizer seam 0123456789";
    request.dataColumns = 4;
    request.rows = 8;
    bztest::ZintSymbol symbol;
    std::string error;
    ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    constexpr double kModule = 3.0;
    const TurnedScene even = DrawTurned(bztest::GridOf(symbol, 3.0), 20.0, kModule);
    bztest::GreyPicture dim = even.picture;
    for (int32_t y = 0; y < dim.height; ++y) {
        for (int32_t x = 0; x < dim.width; ++x) {
            uint8_t& v = dim.pixels[static_cast<std::size_t>(y) * dim.width + x];
            v = static_cast<uint8_t>(std::lround(20 + (v - 20) * (1.0 - 0.73 * x / (dim.width - 1.0))));
        }
    }
    for (const Binarizer* binarizer : kBothBinarizers) {
        SCOPED_TRACE(NameOf(binarizer));
        const Located found = Locate(even.picture, bz::engine::kPdf417Guards, *binarizer);
        ASSERT_EQ(found.frames.size(), 1u);
        EXPECT_LE(WorstCorner(found.frames[0].corners, even.truth), kModule);
    }
    const Located dimBlock = Locate(dim, bz::engine::kPdf417Guards);
    ASSERT_EQ(dimBlock.frames.size(), 1u);
    EXPECT_LE(WorstCorner(dimBlock.frames[0].corners, even.truth), kModule);
    EXPECT_TRUE(Locate(dim, bz::engine::kPdf417Guards, bz::engine::kHistogramBinarizer).frames.empty());
}

// ---- Sets the scanner cannot take ---------------------------------------

struct MalformedCase {
    const char* name;
    void (*spoil)(GuardPatternSet* set);
};

void PrintTo(const MalformedCase& c, std::ostream* os) { *os << c.name; }

class MalformedSet : public ::testing::TestWithParam<MalformedCase> {};

// A set with too few or too many elements, a width of 0 or past the limit,
// a module count that is not the widths' sum, a quiet zone past a space or
// out of range, or a negative separation finds nothing on a picture where
// PDF417's own set finds the symbol; nothing is read outside the scanner's
// arrays (the sanitizer build runs this).
TEST_P(MalformedSet, FindsNothing) {
    bztest::GreyPicture picture;
    std::string error;
    ASSERT_TRUE(bztest::RenderTestSymbol("Malformed sets", bztest::TestRender{3, 3, 10.0}, &picture, &error))
        << error;
    ASSERT_EQ(Locate(picture, bz::engine::kPdf417Guards).frames.size(), 1u);
    GuardPatternSet set = bz::engine::kPdf417Guards;
    GetParam().spoil(&set);
    ASSERT_FALSE(bz::engine::IsValidGuardPatternSet(set));
    const Located found = Locate(picture, set);
    EXPECT_TRUE(found.frames.empty());
    EXPECT_EQ(found.stats.hits, 0);
    EXPECT_TRUE(found.stats.hitPoints.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Spoilt, MalformedSet,
    ::testing::Values(
        MalformedCase{"no_elements", [](GuardPatternSet* s) { s->start.elements = 0; }},
        MalformedCase{"too_many_elements",
                      [](GuardPatternSet* s) { s->stop.elements = bz::engine::kMaxGuardElements + 1; }},
        MalformedCase{"width_of_zero",
                      [](GuardPatternSet* s) {
                          s->start.widths[0] = 0;
                          s->start.modules -= 8;
                      }},
        MalformedCase{"width_past_the_limit",
                      [](GuardPatternSet* s) {
                          s->stop.widths[0] = bz::engine::kMaxGuardElementModules + 1;
                          s->stop.modules += bz::engine::kMaxGuardElementModules + 1 - 7;
                      }},
        MalformedCase{"modules_not_the_sum", [](GuardPatternSet* s) { s->stop.modules += 1; }},
        MalformedCase{"negative_quiet_zone", [](GuardPatternSet* s) { s->start.quietModules = -1; }},
        MalformedCase{"quiet_zone_past_the_limit",
                      [](GuardPatternSet* s) { s->start.quietModules = bz::engine::kMaxQuietModules + 1; }},
        // Eight elements end with a space: no quiet zone can follow.
        MalformedCase{"quiet_zone_after_a_space",
                      [](GuardPatternSet* s) { s->stop = MakeGuardPattern(bz::kStartWidths, 2); }},
        MalformedCase{"negative_separation", [](GuardPatternSet* s) { s->minSeparationModules = -1; }}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(MalformedSet, NoSetFindsNothing) {
    bztest::GreyPicture picture;
    std::string error;
    ASSERT_TRUE(bztest::RenderTestSymbol("No set", bztest::TestRender{3, 3}, &picture, &error)) << error;
    LocateOptions options;
    options.guards = nullptr;
    LocateStats stats;
    EXPECT_TRUE(LocateSymbols(Binarize(ViewOf(picture), false), options, &stats).empty());
    EXPECT_EQ(stats.hits, 0);
    std::vector<SymbolFrame> frames[2];
    LocateStats both[2];
    bz::engine::LocateBothPolarities(Binarize(ViewOf(picture), false), options, frames, both);
    EXPECT_TRUE(frames[0].empty() && frames[1].empty());
    EXPECT_EQ(both[0].hits + both[1].hits, 0);
}

}  // namespace
