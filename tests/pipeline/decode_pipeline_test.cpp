// SampleSymbol against the plain forms of its scans and sampling stages on
// libzint renders, upright and tilted: the same borders in the levelled
// picture, the same layout, pattern matrix and codewords.
#include "pipeline/decode_pipeline.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/limits.h"
#include "geometry/level_symbol.h"
#include "geometry/reference_border_search.h"
#include "sampling/patterns_to_codewords.h"
#include "sampling/position_search.h"
#include "sampling/reference_sampling.h"
#include "support/zint_render.h"

namespace {

std::vector<uint32_t> Codewords(const bz::SymbolLayout& layout,
                                const std::vector<int32_t>& matrix) {
    std::vector<uint32_t> codewords(bz::kWorkArrayCapacity, 0);
    int32_t count = 0;
    bz::PatternsToCodewords(&layout, matrix.data(), codewords.data(), &count);
    codewords.resize(static_cast<size_t>(count));
    return codewords;
}

TEST(DecodePipeline, SampleSymbolGivesWhatThePlainStagesGive) {
    const bztest::TestRender renders[] = {
        {1, 2, 0.0, 0, 255},  {3, 3, 0.0, 0, 255},    {6, 4, 0.0, 40, 210},
        {10, 6, 0.0, 0, 255}, {4, 8, 0.0, 90, 180},   {5, 3, 4.0, 0, 255},
        {7, 4, -9.0, 0, 255}, {2, 5, 17.0, 30, 230},
    };
    int sampled = 0;
    for (const bztest::TestRender& r : renders) {
        bztest::GreyPicture p;
        std::string error;
        ASSERT_TRUE(bztest::RenderTestSymbol("Pipeline check: 0123456789 ABCDEFGHIJ abcdefghij", r,
                                             &p, &error))
            << error;
        const std::string where = std::to_string(r.dataColumns) + " columns, px " +
                                  std::to_string(r.moduleWidth) + ", tilt " +
                                  std::to_string(r.tilt);

        std::vector<uint8_t> library = p.pixels;
        bz::SymbolLayout layout{};
        std::vector<int32_t> matrix(bz::kWorkArrayCapacity, 0);
        bz::SymbolPlacement placement{};
        const bz::Status status = bz::SampleSymbol(bz::GreyImage{library.data(), p.width, p.height},
                                                   &layout, matrix.data(), &placement);

        // The plain stages from the same levelled picture.
        std::vector<uint8_t> plain = p.pixels;
        const bz::GreyImage image{plain.data(), p.width, p.height};
        bz::Borders unused{};
        ASSERT_EQ(bz::LevelSymbol(image, &unused, nullptr), bz::Status::Ok) << where;
        const bztest::ReferenceBorders b = bztest::ReferenceFindBorders(image.view());
        const bz::Borders borders{b.left, b.top, b.right, b.bottom};
        EXPECT_EQ(placement.borders.left, borders.left) << where;
        EXPECT_EQ(placement.borders.top, borders.top) << where;
        EXPECT_EQ(placement.borders.right, borders.right) << where;
        EXPECT_EQ(placement.borders.bottom, borders.bottom) << where;

        bz::SymbolLayout plainLayout{};
        if (bztest::ReferenceSegmentSymbol(image.view(), borders, &plainLayout) != bz::Status::Ok) {
            EXPECT_EQ(status, bz::Status::Failed) << where;
            continue;
        }
        EXPECT_EQ(layout.rows, plainLayout.rows) << where;
        EXPECT_EQ(layout.columns, plainLayout.columns) << where;
        EXPECT_EQ(layout.moduleWidth, plainLayout.moduleWidth) << where;
        EXPECT_EQ(layout.rowHeight, plainLayout.rowHeight) << where;
        int32_t columns[bz::kPositionCapacity];
        int32_t rows[bz::kPositionCapacity];
        bz::FindColumnPositions(image.view(), borders, &plainLayout, columns);
        bz::FindRowPositions(image.view(), borders, &plainLayout, rows);
        std::vector<int32_t> plainMatrix(bz::kWorkArrayCapacity, 0);
        const bz::Status plainStatus = bztest::ReferenceMeasurePatterns(
            image, rows, columns, &plainLayout, plainMatrix.data());
        ASSERT_EQ(status, plainStatus) << where;
        EXPECT_EQ(matrix, plainMatrix) << where;
        EXPECT_EQ(library, plain) << where << ": the edge images";
        EXPECT_EQ(Codewords(layout, matrix), Codewords(plainLayout, plainMatrix)) << where;
        if (status == bz::Status::Ok) ++sampled;
    }
    EXPECT_GE(sampled, 6);
}

}  // namespace
