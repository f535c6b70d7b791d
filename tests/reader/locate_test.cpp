// Locating symbols from their guard patterns: libzint renders turned to
// any angle and seen in perspective by a warp of this file's own (bilinear
// sampling through a projective map), so the true corners are known
// exactly; the located corners must be within a module of them, with top
// and bottom the right way round.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "reader/binarize.h"
#include "reader/homography.h"
#include "reader/locate.h"
#include "support/zint_render.h"

namespace {

using bz::GreyView;
using bz::engine::Binarize;
using bz::engine::LocateOptions;
using bz::engine::LocateSymbols;
using bz::engine::Point;
using bz::engine::Quad;
using bz::engine::SymbolFrame;

constexpr double kPi = 3.14159265358979323846;

// A 3 x 3 projective map acting on (x, y, 1).
struct Projective {
    double m[9];

    Point Apply(Point p) const {
        const double w = m[6] * p.x + m[7] * p.y + m[8];
        return Point{(m[0] * p.x + m[1] * p.y + m[2]) / w, (m[3] * p.x + m[4] * p.y + m[5]) / w};
    }
    Projective Inverse() const {
        const double* a = m;
        Projective r{};
        r.m[0] = a[4] * a[8] - a[5] * a[7];
        r.m[1] = a[2] * a[7] - a[1] * a[8];
        r.m[2] = a[1] * a[5] - a[2] * a[4];
        r.m[3] = a[5] * a[6] - a[3] * a[8];
        r.m[4] = a[0] * a[8] - a[2] * a[6];
        r.m[5] = a[2] * a[3] - a[0] * a[5];
        r.m[6] = a[3] * a[7] - a[4] * a[6];
        r.m[7] = a[1] * a[6] - a[0] * a[7];
        r.m[8] = a[0] * a[4] - a[1] * a[3];
        return r;  // the adjugate: a multiple of the inverse, which is all a projective map needs
    }
};

struct Rendered {
    bztest::GreyPicture flat;
    Quad symbol;  // the symbol's corners in the flat picture
    double module;
};

Rendered Render(const std::string& payload, int rows, int columns, int moduleWidth = 3) {
    bztest::ZintSymbol symbol;
    std::string error;
    bztest::SymbolRequest request;
    request.payload = payload;
    request.rows = rows;
    request.dataColumns = columns;
    EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    bztest::RenderOptions o;
    o.moduleWidth = moduleWidth;
    o.rowHeight = 3 * moduleWidth;
    o.quietZone = 2;
    Rendered r;
    r.flat = bztest::RenderSymbol(symbol, o);
    const double q = o.quietZone * moduleWidth;
    const double w = symbol.widthModules * moduleWidth, h = symbol.rows * o.rowHeight;
    r.symbol = Quad{{q, q}, {q + w, q}, {q + w, q + h}, {q, q + h}};
    r.module = moduleWidth;
    return r;
}

bztest::GreyPicture Canvas(int width, int height, uint8_t grey = 255) {
    bztest::GreyPicture c;
    c.width = width;
    c.height = height;
    c.pixels.assign(static_cast<size_t>(width) * height, grey);
    return c;
}

// Paints `flat` onto `canvas` so that its corners land on `to` (top-left,
// top-right, bottom-right, bottom-left) and returns where the symbol's
// corners went.
Quad Paint(const Rendered& r, const Quad& to, bztest::GreyPicture* canvas) {
    bz::engine::Homography unit{};
    EXPECT_TRUE(bz::engine::HomographyFromUnitSquare(to, &unit));
    Projective forward{};
    const double sx = 1.0 / r.flat.width, sy = 1.0 / r.flat.height;
    for (int i = 0; i < 3; ++i) {
        forward.m[i * 3 + 0] = unit.m[i * 3 + 0] * sx;
        forward.m[i * 3 + 1] = unit.m[i * 3 + 1] * sy;
        forward.m[i * 3 + 2] = unit.m[i * 3 + 2];
    }
    const Projective back = forward.Inverse();
    for (int y = 0; y < canvas->height; ++y) {
        for (int x = 0; x < canvas->width; ++x) {
            const Point s = back.Apply(Point{x + 0.5, y + 0.5});
            const double fx = s.x - 0.5, fy = s.y - 0.5;
            if (!(fx >= 0 && fy >= 0 && fx <= r.flat.width - 1 && fy <= r.flat.height - 1)) continue;
            const int ix = std::min(static_cast<int>(fx), r.flat.width - 2);
            const int iy = std::min(static_cast<int>(fy), r.flat.height - 2);
            const double ax = fx - ix, ay = fy - iy;
            auto at = [&](int px, int py) {
                return static_cast<double>(r.flat.pixels[static_cast<size_t>(py) * r.flat.width + px]);
            };
            const double v = (1 - ax) * (1 - ay) * at(ix, iy) + ax * (1 - ay) * at(ix + 1, iy) +
                             (1 - ax) * ay * at(ix, iy + 1) + ax * ay * at(ix + 1, iy + 1);
            canvas->pixels[static_cast<size_t>(y) * canvas->width + x] = static_cast<uint8_t>(std::lround(v));
        }
    }
    return Quad{forward.Apply(r.symbol.topLeft), forward.Apply(r.symbol.topRight),
                forward.Apply(r.symbol.bottomRight), forward.Apply(r.symbol.bottomLeft)};
}

// The flat picture's corners turned clockwise on screen by `degrees` about
// its centre, which goes to (cx, cy); `shift` moves each corner further
// (perspective), in pixels.
Quad Turned(const Rendered& r, double degrees, double cx, double cy, const double (*shift)[2] = nullptr) {
    const double a = degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
    const double hw = r.flat.width / 2.0, hh = r.flat.height / 2.0;
    const double corner[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    Point p[4];
    for (int i = 0; i < 4; ++i) {
        p[i] = Point{cx + c * corner[i][0] - s * corner[i][1], cy + s * corner[i][0] + c * corner[i][1]};
        if (shift) {
            p[i].x += shift[i][0];
            p[i].y += shift[i][1];
        }
    }
    return Quad{p[0], p[1], p[2], p[3]};
}

std::vector<SymbolFrame> Locate(const bztest::GreyPicture& picture, bool lightOnDark = false) {
    const auto binary = Binarize(GreyView{picture.pixels.data(), picture.width, picture.height}, lightOnDark);
    return LocateSymbols(binary, LocateOptions{});
}

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Largest corner error, corner for corner (so a swapped top and bottom fails).
double WorstCorner(const Quad& found, const Quad& truth) {
    return std::max({Distance(found.topLeft, truth.topLeft), Distance(found.topRight, truth.topRight),
                     Distance(found.bottomRight, truth.bottomRight),
                     Distance(found.bottomLeft, truth.bottomLeft)});
}

std::string Describe(const Quad& q) {
    auto p = [](Point a) { return "(" + std::to_string(a.x) + ", " + std::to_string(a.y) + ")"; };
    return p(q.topLeft) + " " + p(q.topRight) + " " + p(q.bottomRight) + " " + p(q.bottomLeft);
}

struct AngleCase {
    double degrees;
    int rows;
};

class LocateAtAngle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(LocateAtAngle, CornersWithinAModule) {
    const AngleCase c = GetParam();
    const Rendered r = Render("Any angle 0123456789", c.rows, 3);
    bztest::GreyPicture canvas = Canvas(500, 500);
    const Quad truth = Paint(r, Turned(r, c.degrees, 250, 250), &canvas);
    const auto frames = Locate(canvas);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_LE(WorstCorner(frames[0].corners, truth), r.module)
        << "found " << Describe(frames[0].corners) << "\ntruth " << Describe(truth);
    EXPECT_NEAR(frames[0].moduleWidth, r.module, 0.3);
    EXPECT_FALSE(frames[0].hasMended) << "a whole symbol taken for one with a corner cut off";
}

INSTANTIATE_TEST_SUITE_P(Angles, LocateAtAngle,
                         ::testing::Values(AngleCase{0, 10}, AngleCase{37, 10}, AngleCase{90, 10},
                                           AngleCase{181, 10}, AngleCase{300, 10}, AngleCase{0, 3},
                                           AngleCase{37, 3}, AngleCase{90, 3}, AngleCase{181, 3},
                                           AngleCase{300, 3}, AngleCase{143, 5}, AngleCase{359, 4}));

struct KeystoneCase {
    double degrees;
    double shift[4][2];  // per corner, in fractions of the flat picture's width and height
    double noise;        // standard deviation of grey noise added (sensor noise), 0 for none
};

class LocateKeystone : public ::testing::TestWithParam<KeystoneCase> {};

TEST_P(LocateKeystone, CornersWithinAModule) {
    const KeystoneCase c = GetParam();
    const Rendered r = Render("Perspective 0123456789 ABC", 8, 4);
    double shift[4][2];
    for (int i = 0; i < 4; ++i) {
        shift[i][0] = c.shift[i][0] * r.flat.width;
        shift[i][1] = c.shift[i][1] * r.flat.height;
    }
    bztest::GreyPicture canvas = Canvas(600, 600);
    const Quad truth = Paint(r, Turned(r, c.degrees, 300, 300, shift), &canvas);
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, c.noise);
    if (c.noise > 0) {
        for (uint8_t& v : canvas.pixels)
            v = static_cast<uint8_t>(std::clamp(std::lround(20 + 0.8 * v + noise(random)), 0L, 255L));
    }
    const auto frames = Locate(canvas);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_LE(WorstCorner(frames[0].corners, truth), r.module)
        << "found " << Describe(frames[0].corners) << "\ntruth " << Describe(truth);
}

INSTANTIATE_TEST_SUITE_P(
    Perspective, LocateKeystone,
    ::testing::Values(KeystoneCase{0, {{0.08, 0.0}, {-0.08, 0.0}, {0, 0}, {0, 0}}, 0},      // narrow top
                      KeystoneCase{15, {{0, 0}, {0, 0.06}, {0, -0.06}, {0, 0}}, 0},           // short right
                      KeystoneCase{200, {{0.05, 0.05}, {-0.03, 0.08}, {0.0, -0.04}, {-0.06, 0.0}}, 0},
                      KeystoneCase{290, {{-0.04, 0.02}, {0.08, -0.08}, {0.02, 0.05}, {0.0, 0.0}}, 0},
                      // Sheared: the top crosses the stop pattern's wide bar
                      // well inside the outer corner; noisy paper around it.
                      KeystoneCase{353, {{0.0, 0.0}, {0.06, 0.0}, {-0.06, 0.0}, {0.0, 0.0}}, 12},
                      KeystoneCase{120, {{0.05, 0.0}, {0.05, 0.0}, {-0.05, 0.0}, {-0.05, 0.0}}, 12}));

TEST(LocateSymbols, TwoSymbolsGiveTwoFrames) {
    const Rendered big = Render("First symbol, the larger one 0123456789", 12, 4);
    const Rendered small = Render("Second", 3, 2);
    bztest::GreyPicture canvas = Canvas(800, 700);
    const Quad truths[2] = {Paint(big, Turned(big, 20, 230, 180), &canvas),
                            Paint(small, Turned(small, 250, 560, 480), &canvas)};
    const auto frames = Locate(canvas);
    ASSERT_EQ(frames.size(), 2u);
    for (const Quad& truth : truths) {
        double best = 1e9;
        for (const SymbolFrame& f : frames) best = std::min(best, WorstCorner(f.corners, truth));
        EXPECT_LE(best, 3.0) << Describe(truth);
    }
    // More rows, more hits: the large symbol comes first.
    EXPECT_LE(WorstCorner(frames[0].corners, truths[0]), 3.0);
}

TEST(LocateSymbols, SideBySidePairsEachStartWithItsOwnStop) {
    const Rendered a = Render("Left 0123456789", 6, 3);
    const Rendered b = Render("Right 0123456789", 6, 3);
    bztest::GreyPicture canvas = Canvas(a.flat.width + b.flat.width + 40, a.flat.height + 40);
    const Quad ta = Paint(a, Turned(a, 0, 20 + a.flat.width / 2.0, 20 + a.flat.height / 2.0), &canvas);
    const Quad tb = Paint(b, Turned(b, 0, 20 + a.flat.width + b.flat.width / 2.0, 20 + b.flat.height / 2.0),
                          &canvas);
    const auto frames = Locate(canvas);
    ASSERT_EQ(frames.size(), 2u);
    const bool aFirst = frames[0].corners.topLeft.x < frames[1].corners.topLeft.x;
    EXPECT_LE(WorstCorner(frames[aFirst ? 0 : 1].corners, ta), 3.0);
    EXPECT_LE(WorstCorner(frames[aFirst ? 1 : 0].corners, tb), 3.0);
}

struct CutCornerCase {
    double degrees;
    int corner;      // 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left of the symbol
    double legX;     // the cut's legs: modules along the rows ...
    double legY;     // ... and the share of the height
    uint8_t ground;  // what shows where the corner is gone
};

class LocateCutCorner : public ::testing::TestWithParam<CutCornerCase> {};

// A corner cut away takes one guard pattern's end with it: the outline as
// fitted runs slanted, the mended one is within a module of the symbol's
// true corners (the cut corner's included, where nothing of it is left).
TEST_P(LocateCutCorner, MendedOutlineWithinAModule) {
    const CutCornerCase c = GetParam();
    Rendered r = Render("Cut corner 0123456789 ABCDEFGHIJ", 12, 4);
    const double left = r.symbol.topLeft.x, right = r.symbol.topRight.x;
    const double top = r.symbol.topLeft.y, bottom = r.symbol.bottomLeft.y;
    const double cornerX = c.corner == 1 || c.corner == 2 ? right : left;
    const double cornerY = c.corner >= 2 ? bottom : top;
    const double legX = c.legX * r.module, legY = c.legY * (bottom - top);
    for (int y = 0; y < r.flat.height; ++y)
        for (int x = 0; x < r.flat.width; ++x)
            if (std::fabs(x + 0.5 - cornerX) / legX + std::fabs(y + 0.5 - cornerY) / legY <= 1.0)
                r.flat.pixels[static_cast<size_t>(y) * r.flat.width + x] = c.ground;
    bztest::GreyPicture canvas = Canvas(700, 700);
    const Quad truth = Paint(r, Turned(r, c.degrees, 350, 350), &canvas);
    const auto frames = Locate(canvas);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_TRUE(frames[0].hasMended) << "found " << Describe(frames[0].corners);
    EXPECT_GT(WorstCorner(frames[0].corners, truth), 2 * r.module) << "nothing to mend";
    EXPECT_LE(WorstCorner(frames[0].mended, truth), r.module)
        << "mended " << Describe(frames[0].mended) << "\ntruth " << Describe(truth);
}

INSTANTIATE_TEST_SUITE_P(Corners, LocateCutCorner,
                         ::testing::Values(CutCornerCase{0, 1, 45, 0.3, 255}, CutCornerCase{0, 3, 60, 0.4, 255},
                                           CutCornerCase{33, 0, 50, 0.25, 255},
                                           CutCornerCase{160, 2, 45, 0.35, 90},
                                           CutCornerCase{250, 1, 70, 0.2, 255},
                                           CutCornerCase{301, 3, 45, 0.3, 120}));

TEST(LocateSymbols, NoSymbolNoFrame) {
    // Blank paper, random noise, and text-like blocks of bars of random
    // widths (what print around a symbol looks like to a scan line).
    std::mt19937 random(7);
    bztest::GreyPicture blank = Canvas(400, 300);
    EXPECT_TRUE(Locate(blank).empty());

    bztest::GreyPicture noise = Canvas(400, 300);
    std::uniform_int_distribution<int> grey(0, 255);
    for (uint8_t& v : noise.pixels) v = static_cast<uint8_t>(grey(random));
    EXPECT_TRUE(Locate(noise).empty());

    bztest::GreyPicture text = Canvas(800, 600);
    std::uniform_int_distribution<int> stroke(1, 9), gap(1, 12);
    for (int line = 0; line < 30; ++line) {
        const int y0 = 10 + line * 19, h = 8 + line % 5;
        for (int x = 10; x < text.width - 20;) {
            const int w = stroke(random);
            const int top = y0 + (x % 3);
            for (int y = top; y < std::min(text.height, top + h); ++y)
                for (int dx = 0; dx < w && x + dx < text.width; ++dx)
                    text.pixels[static_cast<size_t>(y) * text.width + x + dx] = 20;
            x += w + gap(random);
        }
    }
    EXPECT_TRUE(Locate(text).empty());
}

TEST(LocateSymbols, LightOnDark) {
    const Rendered r = Render("Negative print", 5, 3);
    bztest::GreyPicture canvas = Canvas(400, 400);
    const Quad truth = Paint(r, Turned(r, 127, 200, 200), &canvas);
    for (uint8_t& v : canvas.pixels) v = static_cast<uint8_t>(255 - v);
    const auto frames = Locate(canvas, true);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_LE(WorstCorner(frames[0].corners, truth), r.module) << Describe(frames[0].corners);
    EXPECT_TRUE(Locate(canvas, false).empty());
}

// One scan for both polarities: a dark symbol's frame on the first, a light
// one's on the second, each where the one-polarity scan of its own view
// puts it, and nothing on the other polarity.
TEST(LocateSymbols, BothPolaritiesFromOneScan) {
    const Rendered r = Render("Either way round", 6, 3);
    for (const bool lightOnDark : {false, true}) {
        for (const double degrees : {0.0, 38.0, 200.0}) {
            bztest::GreyPicture canvas = Canvas(400, 400);
            const Quad truth = Paint(r, Turned(r, degrees, 200, 200), &canvas);
            if (lightOnDark)
                for (uint8_t& v : canvas.pixels) v = static_cast<uint8_t>(255 - v);
            const GreyView view{canvas.pixels.data(), canvas.width, canvas.height};
            std::vector<SymbolFrame> frames[2];
            bz::engine::LocateStats stats[2];
            bz::engine::LocateBothPolarities(Binarize(view, false), LocateOptions{}, frames, stats);
            const int p = lightOnDark ? 1 : 0;
            ASSERT_EQ(frames[p].size(), 1u) << lightOnDark << " " << degrees;
            EXPECT_TRUE(frames[1 - p].empty()) << lightOnDark << " " << degrees;
            EXPECT_GT(stats[p].hits, stats[1 - p].hits) << lightOnDark << " " << degrees;
            EXPECT_LE(WorstCorner(frames[p][0].corners, truth), r.module) << Describe(frames[p][0].corners);
            const std::vector<SymbolFrame> alone = Locate(canvas, lightOnDark);
            ASSERT_EQ(alone.size(), 1u);
            EXPECT_LE(WorstCorner(frames[p][0].corners, alone[0].corners), 0.5) << lightOnDark << " " << degrees;
        }
    }
}

TEST(LocateSymbols, UnevenLight) {
    const Rendered r = Render("Uneven light 0123456789", 9, 4);
    bztest::GreyPicture canvas = Canvas(600, 600);
    const Quad truth = Paint(r, Turned(r, 65, 300, 300), &canvas);
    // Light falls from 255 at the top-left to about 140 at the bottom-right;
    // ink picks up some of the ambient grey.
    for (int y = 0; y < canvas.height; ++y) {
        for (int x = 0; x < canvas.width; ++x) {
            uint8_t& v = canvas.pixels[static_cast<size_t>(y) * canvas.width + x];
            const double f = 1.0 - 0.45 * (x + y) / (canvas.width + canvas.height - 2.0);
            v = static_cast<uint8_t>(std::lround(30 + (v - 30) * f));
        }
    }
    const auto frames = Locate(canvas);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_LE(WorstCorner(frames[0].corners, truth), r.module) << Describe(frames[0].corners);
}

}  // namespace

// A spent budget ends the scan before its first line: no hits, no frame,
// where the same scan without a budget finds the symbol. (A budget that
// rounds to no time at all is spent from the start, whatever the clock.)
TEST(LocateSymbols, SpentBudgetStopsTheScan) {
    const Rendered r = Render("Out of time", 5, 3);
    bztest::GreyPicture canvas = Canvas(400, 300);
    Paint(r, Turned(r, 10, 200, 150), &canvas);
    const auto binary = Binarize(GreyView{canvas.pixels.data(), canvas.width, canvas.height}, false);
    const bz::engine::Budget spent(1e-6);
    const bz::engine::Budget unlimited(0.0);
    ASSERT_TRUE(spent.Spent());
    EXPECT_FALSE(unlimited.Spent());
    LocateOptions options;
    options.budget = &unlimited;
    EXPECT_EQ(LocateSymbols(binary, options).size(), 1u);
    options.budget = &spent;
    bz::engine::LocateStats stats;
    EXPECT_TRUE(LocateSymbols(binary, options, &stats).empty());
    EXPECT_EQ(stats.hits, 0);
}
