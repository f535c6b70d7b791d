// The scaling series: one symbol scaled with its picture, upright and
// turned by 10 degrees; a reader whose cost is flat per megapixel shows
// the same figure on every size.
#include <algorithm>
#include <cstdio>

#include "peer_bench.h"

namespace bzbench {

namespace {

// The sizes are decoded in rounds, each picture for about kRoundMilliseconds
// a round, so that a burst of other work on a shared machine falls on all
// of them alike rather than on one size's run; each picture's figure is
// the median of all its decodes (at least `repeats`).
constexpr double kRoundMilliseconds = 20.0;
constexpr int kRounds = 15;

struct SizeTimes {
    BenchPicture picture;
    int perRound = 1;
    std::vector<double> milliseconds;
    bool read = false;
};

void TimeInRounds(const Reader& reader, std::vector<SizeTimes>* sizes, const BenchOptions& options) {
    for (SizeTimes& size : *sizes) {
        size.milliseconds.clear();
        const ReadOutcome first = reader.read(size.picture.picture, size.picture.payload);
        size.read = first.read;
        const double fill = first.milliseconds > 0.0 ? kRoundMilliseconds / first.milliseconds : 1.0;
        size.perRound = options.quick ? 1 : static_cast<int>(std::max(1.0, std::min(fill, 200.0)));
    }
    const int rounds = options.quick ? std::max(1, options.repeats) : std::max(kRounds, options.repeats);
    for (int round = 0; round < rounds; ++round)
        for (SizeTimes& size : *sizes)
            for (int k = 0; k < size.perRound; ++k)
                size.milliseconds.push_back(
                    reader.read(size.picture.picture, size.picture.payload).milliseconds);
}

}  // namespace

void PrintScaling(const BenchOptions& options) {
    const std::vector<Reader>& readers = Readers();
    std::printf("### Scaling series (ms per megapixel; the sizes decoded in %d rounds of about "
                "%.0f ms each, median of each size's decodes)\n\n",
                options.quick ? std::max(1, options.repeats) : std::max(kRounds, options.repeats),
                options.quick ? 0.0 : kRoundMilliseconds);
    PrintTableHead({"picture", "megapixels"}, {"ms/MP", "read"});
    for (const double angle : {0.0, 10.0}) {
        std::vector<std::vector<SizeTimes>> byReader(readers.size());
        for (size_t r = 0; r < readers.size(); ++r) {
            for (const double megapixels : options.scalingMegapixels)
                byReader[r].push_back(SizeTimes{ScaledPicture(megapixels, angle), 1, {}, false});
            TimeInRounds(readers[r], &byReader[r], options);
        }
        std::vector<double> lowest(readers.size(), -1.0), highest(readers.size(), -1.0);
        for (size_t s = 0; s < options.scalingMegapixels.size(); ++s) {
            const BenchPicture& picture = byReader[0][s].picture;
            const double size = Megapixels(picture.picture);
            std::printf("| %s | %.2f |", picture.label.c_str(), size);
            for (size_t r = 0; r < readers.size(); ++r) {
                const double perMegapixel = Median(byReader[r][s].milliseconds) / size;
                lowest[r] = lowest[r] < 0 ? perMegapixel : std::min(lowest[r], perMegapixel);
                highest[r] = std::max(highest[r], perMegapixel);
                std::printf(" %s | %s |", Figure(perMegapixel, 2).c_str(),
                            byReader[r][s].read ? "yes" : "no");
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
