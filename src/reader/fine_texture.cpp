#include "reader/fine_texture.h"

#include <cstddef>

namespace bz {
namespace engine {
namespace {

// Lines every this many pixels: enough of them cross a small symbol.
constexpr int32_t kLineStep = 4;
// Runs this long or shorter are a fine module's.
constexpr int32_t kShortRun = 2;

struct RunCount {
    int64_t runs = 0;
    int64_t shortRuns = 0;
};

// The runs of `length` samples at p, p + step, ... (step in bytes).
void CountRuns(const uint8_t* p, int32_t length, std::size_t step, RunCount* count) {
    int32_t start = 0;
    for (int32_t i = 1; i <= length; ++i) {
        if (i < length && (p[static_cast<std::size_t>(i) * step] != 0) ==
                              (p[static_cast<std::size_t>(i - 1) * step] != 0))
            continue;
        ++count->runs;
        count->shortRuns += i - start <= kShortRun;
        start = i;
    }
}

double Share(const RunCount& count) {
    return count.runs > 0 ? static_cast<double>(count.shortRuns) / static_cast<double>(count.runs) : 0.0;
}

}  // namespace

double ShortRunShare(const BinaryImage& binary) {
    const std::size_t width = static_cast<std::size_t>(binary.width > 0 ? binary.width : 0);
    const std::size_t height = static_cast<std::size_t>(binary.height > 0 ? binary.height : 0);
    if (width == 0 || height == 0 || binary.bar.size() < width * height) return 0.0;
    RunCount rows, columns;
    for (std::size_t y = 0; y < height; y += kLineStep)
        CountRuns(binary.bar.data() + y * width, binary.width, 1, &rows);
    for (std::size_t x = 0; x < width; x += kLineStep)
        CountRuns(binary.bar.data() + x, binary.height, width, &columns);
    const double a = Share(rows), b = Share(columns);
    return a > b ? a : b;
}

}  // namespace engine
}  // namespace bz
