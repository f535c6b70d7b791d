// Symbols cropped to their bars (no quiet zone at all, the picture's edge
// against the guard patterns and the top and bottom rows), at each
// quarter turn: 0, 90, 180 and 270 degrees, as `zint --rotate` or an
// image tool's turn gives them.
#include <gtest/gtest.h>

#include <string>

#include "bzreader.h"
#include "support/fine_render.h"
#include "support/tight_render.h"
#include "support/zint_render.h"  // libzint: the file stays out of the Windows build

namespace {

struct EdgeCase {
    int dataColumns;
    int moduleWidth;
    int rows;  // 0: libzint's choice
};

// Narrow and wide, fine and coarse modules, 3 rows and many.
const EdgeCase kEdgeCases[] = {{2, 2, 0}, {4, 3, 0}, {6, 2, 3}, {3, 4, 0}, {8, 3, 12}};

TEST(EdgeTouching, EverySymbolReadsAtEachQuarterTurn) {
    for (const EdgeCase& c : kEdgeCases) {
        bztest::SymbolRequest request;
        request.payload = "touching the edge, " + std::to_string(c.dataColumns) + " columns";
        request.dataColumns = c.dataColumns;
        request.rows = c.rows;
        bztest::ZintSymbol symbol;
        std::string error;
        ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
        const bztest::GreyPicture upright = bztest::RenderWithoutQuietZone(symbol, c.moduleWidth);
        for (int turn = 0; turn < 4; ++turn) {
            const bztest::GreyPicture picture = bztest::TurnQuarter(upright, turn);
            const bzreader::GreyView view{picture.pixels.data(), picture.width, picture.height, 0};
            const bzreader::ReadResult read = bzreader::Read(view);
            ASSERT_EQ(read.status, bzreader::Status::Ok) << c.dataColumns << " columns at " << 90 * turn;
            EXPECT_EQ(std::string(read.payload.begin(), read.payload.end()), request.payload);
            EXPECT_EQ(read.rows, symbol.rows);
            // Row 0's side: the picture's top turned with it.
            const double topX = 0.5 * (read.corners[0].x + read.corners[1].x);
            const double topY = 0.5 * (read.corners[0].y + read.corners[1].y);
            const double sides[4] = {topY, picture.width - topX, picture.height - topY, topX};
            EXPECT_LT(sides[turn], 0.25 * (turn % 2 == 0 ? picture.height : picture.width))
                << c.dataColumns << " columns at " << 90 * turn;
        }
    }
}

}  // namespace
