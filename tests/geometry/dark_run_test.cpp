#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/dark_run.h"

namespace {

enum class Direction { Down, Up, Right };

// Grey level of a pattern character: '#' black, '+' 154 (the lightest dark
// grey), '-' 155 (the darkest light grey), '.' white.
uint8_t Grey(char c) {
    switch (c) {
        case '#': return 0;
        case '+': return 154;
        case '-': return 155;
        default: return 255;
    }
}

struct LinePicture {
    int32_t width;
    int32_t height;
    std::vector<uint8_t> pixels;
};

// The pattern runs along the middle line of a three-line white picture:
// down column 1 for the vertical tests, along row 1 for the rightward one.
LinePicture PictureAlong(Direction direction, const std::string& pattern) {
    const int32_t length = static_cast<int32_t>(pattern.size());
    LinePicture picture;
    const bool vertical = direction != Direction::Right;
    picture.width = vertical ? 3 : length;
    picture.height = vertical ? length : 3;
    picture.pixels.assign(static_cast<size_t>(picture.width) * picture.height, 255);
    for (int32_t i = 0; i < length; ++i) {
        const int32_t x = vertical ? 1 : i;
        const int32_t y = vertical ? i : 1;
        picture.pixels[static_cast<size_t>(y) * picture.width + x] = Grey(pattern[i]);
    }
    return picture;
}

bool RunAt(Direction direction, const uint8_t* image, int32_t width, int32_t height, int32_t x,
           int32_t y) {
    switch (direction) {
        case Direction::Down: return bz::IsDarkRunDown(bz::GreyView{image, width, height}, x, y);
        case Direction::Up: return bz::IsDarkRunUp(bz::GreyView{image, width, height}, x, y);
        case Direction::Right: return bz::IsDarkRunRight(bz::GreyView{image, width, height}, x, y);
    }
    return false;
}

struct RunCase {
    const char* name;
    Direction direction;
    const char* pattern;  // 16 pixels along the line
    int32_t start;        // position of the start pixel along the line
    bool expected;
};

class DarkRunCases : public ::testing::TestWithParam<RunCase> {};

TEST_P(DarkRunCases, CountsSevenDarkOfTenInsideThePicture) {
    const RunCase& c = GetParam();
    const LinePicture picture = PictureAlong(c.direction, c.pattern);
    const bool vertical = c.direction != Direction::Right;
    const int32_t x = vertical ? 1 : c.start;
    const int32_t y = vertical ? c.start : 1;
    EXPECT_EQ(RunAt(c.direction, picture.pixels.data(), picture.width, picture.height, x, y),
              c.expected)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    DarkRun, DarkRunCases,
    ::testing::Values(
        RunCase{"down seven dark", Direction::Down, "#######.........", 0, true},
        RunCase{"down six dark", Direction::Down, "######..........", 0, false},
        RunCase{"down seven of ten with gaps", Direction::Down, "###.###.#.......", 0, true},
        RunCase{"down eighth pixel outside window", Direction::Down, "######....######", 0, false},
        RunCase{"down light start", Direction::Down, ".#########......", 0, false},
        RunCase{"down 154 dark", Direction::Down, "+++++++.........", 0, true},
        RunCase{"down 155 light start", Direction::Down, "-+++++++++......", 0, false},
        RunCase{"down 155 light inside", Direction::Down, "+-+-+-+-++......", 0, false},
        RunCase{"down last seven rows", Direction::Down, ".........#######", 9, true},
        RunCase{"down last six rows", Direction::Down, ".........#######", 10, false},
        RunCase{"down last row", Direction::Down, "################", 15, false},
        RunCase{"up seven dark", Direction::Up, ".........#######", 15, true},
        RunCase{"up first seven rows", Direction::Up, "#######.........", 6, true},
        RunCase{"up rows 0 to 5", Direction::Up, "################", 5, false},
        RunCase{"up row 0", Direction::Up, "################", 0, false},
        RunCase{"up looks upwards only", Direction::Up, "......##########", 6, false},
        RunCase{"right seven dark", Direction::Right, "#######.........", 0, true},
        RunCase{"right five of ten", Direction::Right, "#.#.#.#.#.#.#.#.", 0, false},
        RunCase{"right last seven columns", Direction::Right, ".........#######", 9, true},
        RunCase{"right last six columns", Direction::Right, ".........#######", 10, false},
        RunCase{"right looks rightwards only", Direction::Right, "##########......", 9, false}));

TEST(DarkRun, StartPixelOutsideThePictureIsNoRun) {
    // Wholly dark, so any pixel read inside would count; a start outside
    // must neither count nor read past the buffer.
    const int32_t width = 20, height = 20;
    const std::vector<uint8_t> dark(static_cast<size_t>(width) * height, 0);
    const struct {
        int32_t x, y;
    } outside[] = {{-1, 0}, {0, -1}, {width, 0}, {0, height}, {-5, 3}, {3, height + 4}};
    for (Direction direction : {Direction::Down, Direction::Up, Direction::Right}) {
        for (const auto& p : outside) {
            EXPECT_FALSE(RunAt(direction, dark.data(), width, height, p.x, p.y))
                << "direction " << static_cast<int>(direction) << " at " << p.x << "," << p.y;
        }
        // The same picture does hold runs inside.
        EXPECT_TRUE(RunAt(direction, dark.data(), width, height, 8, 9));
    }
}

TEST(DarkRun, WidthIsTheRowStride) {
    // A column that is dark only every other row in a picture of width 2:
    // reading rows with a stride of 1 would see seven dark bytes in a row.
    const int32_t width = 2, height = 10;
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height, 255);
    for (int32_t y = 0; y < height; ++y) pixels[static_cast<size_t>(y) * width] = 0;
    EXPECT_TRUE(bz::IsDarkRunDown(bz::GreyView{pixels.data(), width, height}, 0, 0));
    EXPECT_FALSE(bz::IsDarkRunRight(bz::GreyView{pixels.data(), width, height}, 0, 0));
    EXPECT_TRUE(bz::IsDarkRunUp(bz::GreyView{pixels.data(), width, height}, 0, 9));
}

// The dark counts down and up from every start of a few columns, against
// the characters of the pattern read straight: the ten from the start
// that lie inside the picture. The run test is a dark start with a count
// of seven or more.
TEST(DarkRun, CountsAreTheDarkPixelsOfTheWindowInsideThePicture) {
    const char* const patterns[] = {"#######.........", "##+#-##.#.###+##", "-++++++++++++++#",
                                    "#.#.#.#.#.#.#.#.", "....", "#", "###########"};
    for (const char* pattern : patterns) {
        const std::string line = pattern;
        const int32_t length = static_cast<int32_t>(line.size());
        const LinePicture picture = PictureAlong(Direction::Down, line);
        const bz::GreyView view{picture.pixels.data(), picture.width, picture.height};
        const auto dark = [&](int32_t i) { return Grey(line[static_cast<size_t>(i)]) < 155; };
        for (int32_t start = 0; start < length; ++start) {
            int32_t down = 0, up = 0;
            for (int32_t i = start; i < start + 10 && i < length; ++i) down += dark(i) ? 1 : 0;
            for (int32_t i = start; i > start - 10 && i >= 0; --i) up += dark(i) ? 1 : 0;
            EXPECT_EQ(bz::DarkCountDown(view, 1, start), down) << pattern << " from " << start;
            EXPECT_EQ(bz::DarkCountUp(view, 1, start), up) << pattern << " from " << start;
            EXPECT_EQ(bz::IsDarkRunDown(view, 1, start), dark(start) && down >= 7)
                << pattern << " from " << start;
            EXPECT_EQ(bz::IsDarkRunUp(view, 1, start), dark(start) && up >= 7)
                << pattern << " from " << start;
        }
    }
}

// --- the scans against their pixel-by-pixel form ---------------------------

}  // namespace
