// The medians table: each reader's median time per set of pictures, and
// the median of the per-picture ratios BzDecode / peer, apart over the
// pictures both read and the pictures neither reads (where both give up,
// which is a cost of its own).
#include <cstdio>

#include "peer_bench.h"

namespace bzbench {

namespace {

// The sets are measured in full before anything is printed. PrintMedians runs MeasureSet on three
// generated sets, pools their results into a fourth, and gives each to PrintRow for one table row.
// Outcomes are tied to readers by index alone, so the code relies on Readers() returning the same
// order at every call, with BzDecode at index 0 and the peer, if built in, at index 1.
struct PictureTimes {
    std::vector<ReadOutcome> byReader;  // in the order of Readers()
};

struct SetResult {
    const char* name;
    std::vector<PictureTimes> pictures;
};

SetResult MeasureSet(const char* name, const std::vector<BenchPicture>& pictures, int repeats) {
    SetResult result{name, {}};
    for (const BenchPicture& picture : pictures) {
        PictureTimes times;
        for (const Reader& reader : Readers()) times.byReader.push_back(TimedRead(reader, picture, repeats));
        result.pictures.push_back(times);
    }
    return result;
}

void PrintRow(const SetResult& set) {
    const size_t readers = Readers().size();
    std::vector<int> reads(readers, 0);
    std::vector<std::vector<double>> times(readers);
    std::vector<double> bothRatios, neitherRatios;
    for (const PictureTimes& picture : set.pictures) {
        for (size_t r = 0; r < readers; ++r) {
            // The flag adds 0 or 1, so this sum counts the pictures read.
            reads[r] += picture.byReader[r].read;
            times[r].push_back(picture.byReader[r].milliseconds);
        }
        if (readers < 2) continue;
        const ReadOutcome& ours = picture.byReader[0];
        const ReadOutcome& peer = picture.byReader[1];
        // A zero time cannot be divided by; such a picture gives no ratio but still counts in the
        // medians above.
        if (peer.milliseconds <= 0.0) continue;
        // 6 ms against the peer's 4 ms gives 1.5; below 1 BzDecode was the faster.
        const double ratio = ours.milliseconds / peer.milliseconds;
        if (ours.read && peer.read) bothRatios.push_back(ratio);
        // A picture that just one of the two reads enters neither list, so the two bracketed
        // counts can add up to less than the set's size.
        if (!ours.read && !peer.read) neitherRatios.push_back(ratio);
    }
    std::printf("| %s | %zu |", set.name, set.pictures.size());
    for (size_t r = 0; r < readers; ++r) std::printf(" %d |", reads[r]);
    for (size_t r = 0; r < readers; ++r) std::printf(" %s |", Figure(Median(times[r]), 2).c_str());
    if (readers >= 2)
        std::printf(" %s (%zu) | %s (%zu) |", Figure(Median(bothRatios), 2).c_str(), bothRatios.size(),
                    Figure(Median(neitherRatios), 2).c_str(), neitherRatios.size());
    std::printf("\n");
}

}  // namespace

void PrintMedians(const BenchOptions& options) {
    const std::vector<Reader>& readers = Readers();
    std::vector<SetResult> sets;
    sets.push_back(MeasureSet("upright", UprightPictures(options.seed, options.uprightCount), options.repeats));
    sets.push_back(MeasureSet("tilted", TiltedPictures(options.seed, options.tiltedCount), options.repeats));
    sets.push_back(MeasureSet("large", LargePictures(options.seed, options.largeCount), options.repeats));
    SetResult mix{"whole mix", {}};
    // The mix reuses the times already taken, so nothing is decoded again. Each picture weighs the
    // same, whichever set it came from. It is appended to sets only after this loop, since growing
    // the vector inside would invalidate the iteration.
    for (const SetResult& set : sets) mix.pictures.insert(mix.pictures.end(), set.pictures.begin(), set.pictures.end());
    sets.push_back(mix);

    std::printf("### Medians per picture set (ms per decode, median of %d decodes each)\n\n",
                options.repeats);
    std::printf("| pictures | count |");
    for (const Reader& reader : readers) std::printf(" read by %s |", reader.name);
    for (const Reader& reader : readers) std::printf(" %s median ms |", reader.name);
    if (readers.size() >= 2)
        std::printf(" median ratio %s / %s, both read (pictures) | median ratio, neither read (pictures) |",
                    readers[0].name, readers[1].name);
    std::printf("\n|---|---|");
    // Must match the cells PrintRow writes after name and count: two readers give 2 * 2 + 2 = 6,
    // one reader gives 2.
    const size_t columns = 2 * readers.size() + (readers.size() >= 2 ? 2 : 0);
    for (size_t c = 0; c < columns; ++c) std::printf("---|");
    std::printf("\n");
    for (const SetResult& set : sets) PrintRow(set);
    std::printf("\n");
}

}  // namespace bzbench
