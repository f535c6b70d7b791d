// What every section shares: repeated reads, medians, figures, table heads.
#include <algorithm>
#include <cstdio>

#include "peer_bench.h"

namespace bzbench {

// A negative number stands for "no figure" throughout: Median returns -1 for an empty list and
// Figure prints it as a dash. TimedRead reduces repeated reads to one outcome through Median, and
// PrintTableHead lays out columns in the order of Readers(), which rows must follow.
double Median(std::vector<double> values) {
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::string Figure(double value, int decimals) {
    // Written as a negation so that NaN, which fails every comparison, also becomes a dash.
    if (!(value >= 0.0)) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

void PrintTableHead(const std::vector<const char*>& leading, const std::vector<const char*>& perReader) {
    std::string head = "|", rule = "|";
    for (const char* column : leading) {
        head += std::string(" ") + column + " |";
        rule += "---|";
    }
    for (const Reader& reader : Readers()) {
        for (size_t c = 0; c < perReader.size(); ++c) {
            // The reader's name stands only on the first column of its group.
            head += c == 0 ? std::string(" ") + reader.name + " " + perReader[c] + " |"
                           : std::string(" ") + perReader[c] + " |";
            rule += "---|";
        }
    }
    std::printf("%s\n%s\n", head.c_str(), rule.c_str());
}

ReadOutcome TimedRead(const Reader& reader, const BenchPicture& picture, int repeats) {
    std::vector<double> times;
    ReadOutcome first;
    // At least one read is made even for zero repeats, so the median has a value.
    for (int k = 0; k < std::max(1, repeats); ++k) {
        const ReadOutcome outcome = reader.read(picture.picture, picture.payload);
        if (k == 0) first = outcome;
        times.push_back(outcome.milliseconds);
    }
    // The read flag stays that of the first run; only the time is replaced.
    first.milliseconds = Median(times);
    return first;
}

}  // namespace bzbench
