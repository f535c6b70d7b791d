// Repeated reads and their medians, shared by every section.
#include <algorithm>
#include <cstdio>

#include "peer_bench.h"

namespace bzbench {

double Median(std::vector<double> values) {
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::string Figure(double value, int decimals) {
    if (!(value >= 0.0)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

ReadOutcome TimedRead(const Reader& reader, const BenchPicture& picture, int repeats) {
    std::vector<double> times;
    ReadOutcome first;
    for (int k = 0; k < std::max(1, repeats); ++k) {
        const ReadOutcome outcome = reader.read(picture.picture, picture.payload);
        if (k == 0) first = outcome;
        times.push_back(outcome.milliseconds);
    }
    first.milliseconds = Median(times);
    return first;
}

}  // namespace bzbench
