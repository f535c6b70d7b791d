// The committed sine and cosine tables: on a glibc system they must hold
// exactly what its maths library computes (the generator's source), and on
// every system the values where other libraries round differently.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "geometry/trig_tables.h"

namespace {

#ifdef __GLIBC__
TEST(TrigTables, HoldTheMathsLibrarysBits) {
    for (int32_t j = bz::kFirstVotedAngle; j <= bz::kLastVotedAngle; ++j) {
        SCOPED_TRACE(j);
        const double radians = j * bz::kTenthDegreeToRadian;
        EXPECT_EQ(bz::VoteAngle(j).sine, std::sin(radians));
        EXPECT_EQ(bz::VoteAngle(j).cosine, std::cos(radians));
    }
    for (int32_t j = 0; j <= bz::kLastVotedAngle; j = (j == 0 ? bz::kFirstVotedAngle : j + 1)) {
        SCOPED_TRACE(j);
        const double radians = bz::LevellingTurnDegrees(j) * bz::kDegreeToRadian;
        bz::SineCosine turn{};
        ASSERT_TRUE(bz::LevellingTurn(j, &turn));
        EXPECT_EQ(turn.sine, std::sin(radians));
        EXPECT_EQ(turn.cosine, std::cos(radians));
    }
}
#endif

// Values that MinGW-w64's maths library rounds the other way: the vote's
// cosine at 90.0 degrees (every upright picture) and the turn of 97.8.
TEST(TrigTables, ValuesWhereLibrariesDifferAreFixed) {
    EXPECT_EQ(bz::VoteAngle(900).cosine, 0x1.be91a62633146p-42);
    bz::SineCosine turn{};
    ASSERT_TRUE(bz::LevellingTurn(978, &turn));
    EXPECT_EQ(turn.sine, 0x1.15f20bc94e0d2p-3);
}

TEST(TrigTables, LevellingTurnsExistOnlyForReportableIndices) {
    bz::SineCosine turn{7.0, 7.0};
    for (int32_t j : {-1, 1, 599, 1200, 3599}) {
        SCOPED_TRACE(j);
        EXPECT_FALSE(bz::LevellingTurn(j, &turn));
    }
    EXPECT_EQ(turn.sine, 7.0);  // untouched
    ASSERT_TRUE(bz::LevellingTurn(0, &turn));
    EXPECT_NEAR(turn.sine, -1.0, 1e-12);  // nothing voted: a quarter turn back
    ASSERT_TRUE(bz::LevellingTurn(900, &turn));
    EXPECT_NEAR(turn.sine, 0.0, 1e-12);
    EXPECT_NEAR(turn.cosine, 1.0, 1e-12);
}

}  // namespace
