// libzint symbols joined with no gap where they do not share a layout:
// side by side with no quiet zone (one symbol's stop pattern runs into the
// next one's start pattern), and stacked at the left with unlike widths
// (the start patterns make one edge through the stack, the stop patterns
// do not line up), upright and turned. ReadAll finds each symbol; the
// stack's reads from the start side find each symbol of the edge or
// outline they are given.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bzreader.h"
#include "core/grey_view.h"
#include "reader/binarize.h"
#include "reader/locate.h"
#include "reader/stack_split.h"
#include "support/fine_render.h"
#include "support/tight_render.h"
#include "support/zint_render.h"  // libzint: the file stays out of the Windows build

namespace {

struct Part {
    int dataColumns;
    int length;  // payload characters: more rows for more
};

std::string PayloadOf(int k, int length) {
    std::string payload = "part " + std::to_string(k) + ":";
    while (static_cast<int>(payload.size()) < length) payload += static_cast<char>('a' + payload.size() % 26);
    return payload;
}

// The parts drawn without quiet zones and joined (gap white pixels between
// two), with `margin` white pixels round the whole; the payloads sorted.
bztest::GreyPicture Joined(const std::vector<Part>& parts, bool vertical, int gap, int moduleWidth, int margin,
                           std::vector<std::string>* payloads, std::vector<int>* heights = nullptr) {
    std::vector<bztest::GreyPicture> pictures;
    for (size_t k = 0; k < parts.size(); ++k) {
        bztest::SymbolRequest request;
        request.payload = PayloadOf(static_cast<int>(k), parts[k].length);
        request.dataColumns = parts[k].dataColumns;
        bztest::ZintSymbol symbol;
        std::string error;
        EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
        pictures.push_back(bztest::RenderWithoutQuietZone(symbol, moduleWidth));
        if (heights != nullptr) heights->push_back(pictures.back().height);
        payloads->push_back(request.payload);
    }
    std::sort(payloads->begin(), payloads->end());
    const bztest::GreyPicture inner = bztest::JoinPictures(pictures, vertical, gap);
    bztest::GreyPicture picture;
    picture.width = inner.width + 2 * margin;
    picture.height = inner.height + 2 * margin;
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 255);
    for (int y = 0; y < inner.height; ++y)
        std::copy_n(&inner.pixels[static_cast<size_t>(y) * inner.width], inner.width,
                    &picture.pixels[static_cast<size_t>(y + margin) * picture.width + margin]);
    return picture;
}

std::vector<std::string> SortedPayloads(const std::vector<bzreader::ReadResult>& read) {
    std::vector<std::string> payloads;
    for (const bzreader::ReadResult& r : read) payloads.emplace_back(r.payload.begin(), r.payload.end());
    std::sort(payloads.begin(), payloads.end());
    return payloads;
}

bz::engine::BinaryImage DarkBars(const bztest::GreyPicture& picture) {
    bz::engine::BinaryImage binary;
    binary.width = picture.width;
    binary.height = picture.height;
    binary.bar.resize(picture.pixels.size());
    for (size_t i = 0; i < picture.pixels.size(); ++i) binary.bar[i] = picture.pixels[i] < 128 ? 1 : 0;
    return binary;
}

struct JoinCase {
    const char* name;
    std::vector<Part> parts;
    bool vertical;
    int gap;  // white pixels between two symbols
    int moduleWidth;
    int quarterTurns = 0;  // the joined picture turned clockwise
};

// The side-by-side cases put a shorter symbol between taller ones: across
// its rows its start pattern's wide bar and the stop pattern's termination
// bar before it are one run. The stacked ones put symbols of unlike widths
// below one another, left-aligned, so that no stop edge is as long as the
// start edge and several symbols share a width.
const JoinCase kJoinCases[] = {
    {"side by side, short one between tall ones", {{2, 60}, {3, 10}, {2, 60}}, false, 0, 2},
    {"side by side, two short ones between tall ones", {{2, 60}, {3, 10}, {4, 20}, {2, 50}}, false, 0, 2},
    {"side by side, falling heights", {{2, 80}, {3, 40}, {4, 10}}, false, 0, 3},
    {"stacked, wide one over a narrow tall one, 3 px apart", {{5, 30}, {2, 80}}, true, 3, 3},
    {"stacked, narrow, two as wide, wide", {{3, 60}, {4, 10}, {4, 40}}, true, 0, 2},
    {"stacked, two as wide below a narrower one", {{4, 40}, {5, 60}, {5, 60}}, true, 0, 2},
    {"stacked, four of unlike widths", {{4, 40}, {2, 10}, {5, 60}, {3, 40}}, true, 2, 2},
    {"stacked, a narrow tall one between wide ones", {{5, 10}, {2, 120}, {5, 10}}, true, 0, 2},
    {"stacked, a narrow one between wider ones", {{5, 20}, {2, 40}, {3, 10}}, true, 0, 3},
    // Turned: the stack's start edge on the right, or along the top.
    {"stacked, short wide over tall narrow, half a turn", {{4, 4}, {2, 50}}, true, 0, 3, 2},
    {"stacked, short wide over tall narrow, a quarter turn", {{5, 4}, {3, 60}}, true, 0, 2, 1},
    {"stacked, a narrow one between short wide ones, half a turn", {{4, 4}, {2, 30}, {4, 4}}, true, 0, 3, 2},
    {"side by side, short one between tall ones, three quarters", {{2, 60}, {3, 10}, {2, 60}}, false, 0, 2, 3},
};

TEST(UnlikeSymbolsJoined, ReadAllFindsEach) {
    for (const JoinCase& c : kJoinCases) {
        std::vector<std::string> want;
        const bztest::GreyPicture picture =
            bztest::TurnQuarter(Joined(c.parts, c.vertical, c.gap, c.moduleWidth, 10, &want), c.quarterTurns);
        const bzreader::GreyView view{picture.pixels.data(), picture.width, picture.height, 0};
        EXPECT_EQ(SortedPayloads(bzreader::ReadAll(view)), want) << c.name;
    }
}

// Side by side with no gap: the locator fits each symbol's own outline,
// its right side where the next symbol's start pattern begins, not one
// outline from a start pattern to a later symbol's stop pattern.
TEST(UnlikeSymbolsJoined, EachSideBySideSymbolGetsItsOwnOutline) {
    std::vector<std::string> want;
    const std::vector<Part> parts = {{2, 60}, {3, 10}, {2, 60}};
    const int module = 2;
    const bztest::GreyPicture picture = Joined(parts, false, 0, module, 10, &want);
    const bz::engine::BinaryImage binary = DarkBars(picture);
    bz::engine::LocateOptions options;
    const std::vector<bz::engine::SymbolFrame> frames = bz::engine::LocateSymbols(binary, options, nullptr);
    // Where each symbol begins and ends along x (2 + 3 data columns'
    // widths of 17 modules, with 69 modules of patterns and indicators).
    const int widths[3] = {(69 + 2 * 17) * module, (69 + 3 * 17) * module, (69 + 2 * 17) * module};
    int from = 10;
    for (int k = 0; k < 3; ++k) {
        const int to = from + widths[k];
        bool found = false;
        for (const bz::engine::SymbolFrame& f : frames) {
            const double left = 0.5 * (f.corners.topLeft.x + f.corners.bottomLeft.x);
            const double right = 0.5 * (f.corners.topRight.x + f.corners.bottomRight.x);
            found = found || (std::abs(left - from) <= 2 * module && std::abs(right - to) <= 2 * module);
        }
        EXPECT_TRUE(found) << "symbol " << k << " from x " << from << " to " << to;
        from = to;
    }
}

// The outline a locator fits round a left-aligned stack from the start
// edge through all of it to the narrower middle symbol's stop edge (no
// mended one): its far side is that symbol's, so the cut parts above and
// below run askew across the wider symbols' rows, which are read from
// their start side instead. (Askew by a whole symbol, the cut finds no
// row twice: nothing is read.)
TEST(UnlikeSymbolsJoined, AskewStackPartsAreReadFromTheirStartSide) {
    std::vector<std::string> want;
    std::vector<int> heights;
    const std::vector<Part> parts = {{4, 30}, {3, 40}, {5, 50}};
    const int module = 3, margin = 10;
    const bztest::GreyPicture picture = Joined(parts, true, 0, module, margin, &want, &heights);
    ASSERT_EQ(heights.size(), 3u);
    const bz::engine::BinaryImage binary = DarkBars(picture);
    const double right = margin + (69 + 3 * 17) * module;
    // The far side's ends that share of the outer symbols' heights in from
    // the stack's top and bottom.
    for (const double askew : {0.2, 0.3}) {
        const double top = margin + askew * heights[0], bottom = picture.height - margin - askew * heights[2];
        bz::engine::SymbolFrame frame{};
        frame.corners = bz::engine::Quad{{margin + 0.0, margin + 0.0},
                                         {right, top},
                                         {right, bottom},
                                         {margin + 0.0, picture.height - margin + 0.0}};
        frame.moduleWidth = module;
        frame.mended = frame.corners;
        const bz::engine::Budget budget(0.0);
        const bz::GreyView view{picture.pixels.data(), picture.width, picture.height};
        const uint32_t pdf417 = bzreader::FormatFlag(bzreader::Format::Pdf417);
        EXPECT_EQ(SortedPayloads(bz::engine::ReadStackedSymbols(view, binary, false, pdf417, frame, budget)), want)
            << askew;
    }
}

// A lone start edge down a left-aligned stack: each symbol along it is
// read, none that `known` holds already, and an edge down one symbol
// alone gives nothing (it is no stack).
TEST(UnlikeSymbolsJoined, ReadsEachSymbolAlongALoneStartEdge) {
    std::vector<std::string> want;
    const std::vector<Part> parts = {{2, 40}, {5, 60}, {3, 20}};
    const int module = 2, margin = 10;
    const bztest::GreyPicture picture = Joined(parts, true, 0, module, margin, &want);
    const bz::engine::BinaryImage binary = DarkBars(picture);
    const bz::engine::Budget budget(0.0);
    const bz::GreyView view{picture.pixels.data(), picture.width, picture.height};
    const uint32_t pdf417 = bzreader::FormatFlag(bzreader::Format::Pdf417);
    auto edgeDown = [&](double top, double bottom) {
        return bz::engine::LoneEdge{bz::engine::kStartGuard, {margin + 0.0, top}, {margin + 0.0, bottom},
                                    1.0, 0.0, static_cast<double>(module), 100};
    };
    const bz::engine::LoneEdge whole = edgeDown(margin, picture.height - margin);
    const std::vector<bzreader::ReadResult> all =
        bz::engine::ReadStackedAlongEdge(view, binary, false, pdf417, whole, {}, budget);
    EXPECT_EQ(SortedPayloads(all), want);

    // With the first one read already, the others only.
    std::vector<bzreader::ReadResult> known;
    for (const bzreader::ReadResult& r : all)
        if (std::string(r.payload.begin(), r.payload.end()) == PayloadOf(0, parts[0].length)) known.push_back(r);
    ASSERT_EQ(known.size(), 1u);
    const std::vector<std::string> rest =
        SortedPayloads(bz::engine::ReadStackedAlongEdge(view, binary, false, pdf417, whole, known, budget));
    EXPECT_EQ(rest, (std::vector<std::string>{want[1], want[2]}));

    // Down the first symbol alone: nothing to cut.
    const bzreader::ReadResult& first = known[0];
    double bottom = 0.0;
    for (const bzreader::Point& p : first.corners) bottom = std::max(bottom, p.y);
    EXPECT_TRUE(bz::engine::ReadStackedAlongEdge(view, binary, false, pdf417, edgeDown(margin, bottom), {}, budget)
                    .empty());
}

}  // namespace
