// Pictures of bzdecode_peer_bench, all drawn at start from a seed with the
// tests' scene support (symbols by libzint): nothing of them is stored.
#ifndef BZDECODE_BENCH_PEER_PICTURES_H
#define BZDECODE_BENCH_PEER_PICTURES_H

#include <cstdint>
#include <string>
#include <vector>

#include "support/grey_picture.h"

namespace bzbench {

struct BenchPicture {
    bztest::GreyPicture picture;
    std::string payload;  // the bytes a reader must return to have read it
    std::string label;    // how it was made, for the tables
};

double Megapixels(const bztest::GreyPicture& picture);

// One symbol each, as the read-rate program's "upright" and "tilted-30"
// scenes, keeping those whose longer side is 400 to 1000 pixels.
std::vector<BenchPicture> UprightPictures(uint32_t seed, int count);
std::vector<BenchPicture> TiltedPictures(uint32_t seed, int count);
// One symbol on 2000 to 4000 by 2000 to 4000 pixels, modules of 6 to 14
// pixels; every other picture level, the rest turned by up to 30 degrees.
std::vector<BenchPicture> LargePictures(uint32_t seed, int count);

// The same symbol on a 4:3 picture of the given size, scaled with it (it
// spans 60 % of the width), turned by angleDegrees.
BenchPicture ScaledPicture(double megapixels, double angleDegrees);

// A level-8 symbol (510 correction syndromes: 255 errors can be mended)
// with `errors` of its data-region codewords replaced by others of the
// same row, chosen from seed.
BenchPicture LevelEightPicture(int errors, uint32_t seed);
constexpr int kLevelEightCapacity = 255;

}  // namespace bzbench

#endif
