// The scaling series: one symbol scaled with its picture, upright and
// turned by 10 degrees; a reader whose cost is flat per megapixel shows
// the same figure on every size.
#include <algorithm>
#include <cstdio>

#include "peer_bench.h"

namespace bzbench {

namespace {

// A small picture decodes in a fraction of a millisecond, where a burst of
// other work on a shared machine moves a median of a few decodes a long
// way: each picture is decoded for about this long (at least `repeats`
// times, at most 1001), as a first decode foretells.
constexpr double kDecodingMilliseconds = 300.0;

int RepeatsFor(const Reader& reader, const BenchPicture& picture, int repeats, bool quick) {
    if (quick) return repeats;
    const double once = reader.read(picture.picture, picture.payload).milliseconds;
    const double fill = once > 0.0 ? kDecodingMilliseconds / once : 1001.0;
    return static_cast<int>(std::max<double>(repeats, std::min(fill, 1001.0)));
}

}  // namespace

void PrintScaling(const BenchOptions& options) {
    const std::vector<Reader>& readers = Readers();
    std::printf("### Scaling series (ms per megapixel, median of %d decodes or more: about %.0f ms "
                "of decoding per picture)\n\n",
                options.repeats, options.quick ? 0.0 : kDecodingMilliseconds);
    PrintTableHead({"picture", "megapixels"}, {"ms/MP", "read"});
    for (const double angle : {0.0, 10.0}) {
        std::vector<double> lowest(readers.size(), -1.0), highest(readers.size(), -1.0);
        for (const double megapixels : options.scalingMegapixels) {
            const BenchPicture picture = ScaledPicture(megapixels, angle);
            const double size = Megapixels(picture.picture);
            std::printf("| %s | %.2f |", picture.label.c_str(), size);
            for (size_t r = 0; r < readers.size(); ++r) {
                const ReadOutcome outcome = TimedRead(
                    readers[r], picture,
                    RepeatsFor(readers[r], picture, options.repeats, options.quick));
                const double perMegapixel = outcome.milliseconds / size;
                lowest[r] = lowest[r] < 0 ? perMegapixel : std::min(lowest[r], perMegapixel);
                highest[r] = std::max(highest[r], perMegapixel);
                std::printf(" %s | %s |", Figure(perMegapixel, 2).c_str(), outcome.read ? "yes" : "no");
            }
            std::printf("\n");
        }
        std::printf("| %.0f degrees: largest / smallest | |", angle);
        for (size_t r = 0; r < readers.size(); ++r)
            std::printf(" %s | |", Figure(lowest[r] > 0 ? highest[r] / lowest[r] : -1.0, 2).c_str());
        std::printf("\n");
    }
    std::printf("\n");
}

}  // namespace bzbench
