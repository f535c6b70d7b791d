// Several libzint symbols in one picture, joined as image tools join
// files: one below another with no gap or a 4-pixel one (with and without
// quiet zones of their own, as wide as each other or not), and side by
// side with no gap between their quiet zones. ReadAll finds each, never a
// wrong one; and the cut of one outline round a stack by its row
// indicators.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bzreader.h"
#include "reader/binarize.h"
#include "reader/stack_split.h"
#include "support/fine_render.h"
#include "support/tight_render.h"
#include "support/zint_render.h"  // libzint: the file stays out of the Windows build

namespace {

std::string Payload(int k) { return "stacked symbol " + std::to_string(k) + " of three"; }

bztest::GreyPicture Symbol(int k, int dataColumns, int moduleWidth, int quietModules) {
    bztest::SymbolRequest request;
    request.payload = Payload(k);
    request.dataColumns = dataColumns;
    bztest::ZintSymbol symbol;
    std::string error;
    EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    bztest::RenderOptions options;
    options.moduleWidth = moduleWidth;
    options.rowHeight = 3 * moduleWidth;
    options.quietZone = quietModules;
    return bztest::RenderSymbol(symbol, options);
}

struct JoinCase {
    const char* name;
    bool vertical;
    int gap;           // white pixels between two pictures
    int quietModules;  // each symbol's own quiet zone
    int moduleWidth;
    bool sameWidth;    // three symbols of 4 data columns, else 3, 4 and 3
};

const JoinCase kJoinCases[] = {
    {"stacked, no gap, no quiet zone", true, 0, 0, 2, false},
    {"stacked, no gap, no quiet zone, as wide", true, 0, 0, 3, true},
    {"stacked, 4 pixels, no quiet zone", true, 4, 0, 3, false},
    {"stacked, 4 pixels, no quiet zone, as wide", true, 4, 0, 2, true},
    {"stacked, no gap, quiet zones", true, 0, 2, 2, false},
    {"stacked, no gap, quiet zones, as wide", true, 0, 2, 2, true},
    {"side by side, no gap, quiet zones", false, 0, 2, 2, false},
    {"side by side, no gap, quiet zones, as high", false, 0, 2, 3, true},
};

TEST(SeveralSymbols, ReadAllFindsEachOfThreeJoined) {
    for (const JoinCase& c : kJoinCases) {
        std::vector<bztest::GreyPicture> parts;
        for (int k = 0; k < 3; ++k)
            parts.push_back(Symbol(k, c.sameWidth ? 4 : 3 + k % 2, c.moduleWidth, c.quietModules));
        const bztest::GreyPicture picture = bztest::JoinPictures(parts, c.vertical, c.gap);
        const bzreader::GreyView view{picture.pixels.data(), picture.width, picture.height, 0};
        const std::vector<bzreader::ReadResult> read = bzreader::ReadAll(view);
        std::vector<std::string> payloads;
        for (const bzreader::ReadResult& r : read) payloads.emplace_back(r.payload.begin(), r.payload.end());
        std::sort(payloads.begin(), payloads.end());
        EXPECT_EQ(payloads, (std::vector<std::string>{Payload(0), Payload(1), Payload(2)})) << c.name;
        // Each symbol's outline lies in its own part of the picture, give or
        // take a row and a module (where a stop pattern runs on into the
        // wider symbol's bars, its end is found that much too far).
        for (const bzreader::ReadResult& r : read) {
            const std::string text(r.payload.begin(), r.payload.end());
            const int index = text == Payload(0) ? 0 : text == Payload(1) ? 1 : 2;
            int from = 0;
            for (int p = 0; p < index; ++p) from += (c.vertical ? parts[p].height : parts[p].width) + c.gap;
            const int to = from + (c.vertical ? parts[index].height : parts[index].width);
            for (const bzreader::Point& corner : r.corners) {
                const double at = c.vertical ? corner.y : corner.x;
                EXPECT_GT(at, from - 4.0 * c.moduleWidth) << c.name << ": " << text;
                EXPECT_LT(at, to + 4.0 * c.moduleWidth) << c.name << ": " << text;
            }
        }
    }
}

// Symbols stacked with no gap and no quiet zone, aligned at the left, where
// one of them holds more than half the stack's rows: the start patterns
// make one edge through all of them, and the tall symbol's stop pattern,
// more than half that edge's length, pairs with it as a whole. That
// outline runs on over the other symbols; the tall one is read in the
// outline its own stop pattern bounds, and the others are not taken for
// inside it. Each case: data columns and payload length of each symbol.
struct TallCase {
    int columns[3];
    int lengths[3];
    int moduleWidth;
};

const TallCase kTallCases[] = {
    {{2, 5, 2}, {120, 10, 10}, 3},  // tall narrow one on top, a wide one below
    {{2, 5, 2}, {10, 10, 120}, 2},  // the tall one at the bottom
    {{2, 4, 3}, {150, 10, 10}, 2},  // finer modules, the others of other widths
    // Not yet: the tall one in the middle, whose outline runs on at both
    // ends (no side is mended, so none is clipped either), where the stack
    // touches the picture's left edge. With white round the stack it is
    // read from its start side (stacked_unlike_test.cpp).
};

TEST(SeveralSymbols, ReadAllFindsATallSymbolStackedWithOthers) {
    for (const TallCase& c : kTallCases) {
        std::vector<bztest::GreyPicture> parts;
        std::vector<std::string> want;
        for (int k = 0; k < 3; ++k) {
            bztest::SymbolRequest request;
            request.payload = std::string(static_cast<size_t>(c.lengths[k]), static_cast<char>('a' + k));
            request.payload += std::to_string(k);
            request.dataColumns = c.columns[k];
            bztest::ZintSymbol symbol;
            std::string error;
            ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
            parts.push_back(bztest::RenderWithoutQuietZone(symbol, c.moduleWidth));
            want.push_back(request.payload);
        }
        const bztest::GreyPicture picture = bztest::JoinPictures(parts, true, 0);
        const bzreader::GreyView view{picture.pixels.data(), picture.width, picture.height, 0};
        std::vector<std::string> payloads;
        for (const bzreader::ReadResult& r : bzreader::ReadAll(view))
            payloads.emplace_back(r.payload.begin(), r.payload.end());
        std::sort(payloads.begin(), payloads.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(payloads, want) << c.columns[0] << " " << c.columns[1] << " " << c.columns[2];
    }
}

// One outline round three symbols as wide as each other, stacked with no
// gap: cut in three where row 0 comes again. An outline round one symbol
// is not cut.
TEST(StackSplit, CutsAnOutlineWhereTheRowsStartAgain) {
    std::vector<bztest::GreyPicture> parts;
    for (int k = 0; k < 3; ++k) parts.push_back(Symbol(k, 4, 3, 0));
    const bztest::GreyPicture picture = bztest::JoinPictures(parts, true, 0);
    bz::engine::BinaryImage binary;
    binary.width = picture.width;
    binary.height = picture.height;
    binary.bar.resize(picture.pixels.size());
    for (size_t i = 0; i < picture.pixels.size(); ++i) binary.bar[i] = picture.pixels[i] < 128 ? 1 : 0;
    const bz::engine::Budget budget(0.0);
    auto frameOf = [](double top, double bottom, double right) {
        bz::engine::SymbolFrame frame{};
        frame.corners = bz::engine::Quad{{0.0, top}, {right, top}, {right, bottom}, {0.0, bottom}};
        frame.moduleWidth = 3.0;
        frame.mended = frame.corners;
        return frame;
    };
    const double width = parts[0].width;
    const std::vector<bz::engine::SymbolFrame> cut =
        bz::engine::SplitStackedFrame(binary, frameOf(0.0, picture.height, width), budget);
    ASSERT_EQ(cut.size(), 3u);
    double top = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double bottom = top + parts[k].height;
        EXPECT_NEAR(cut[k].corners.topLeft.y, top, 4.0) << k;
        EXPECT_NEAR(cut[k].corners.bottomRight.y, bottom, 4.0) << k;
        top = bottom;
    }
    EXPECT_TRUE(bz::engine::SplitStackedFrame(binary, frameOf(0.0, parts[0].height, width), budget).empty());
}

}  // namespace
