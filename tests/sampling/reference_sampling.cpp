#include "core/symbol_facts.h"
#include "sampling/reference_sampling.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "sampling/pattern_measurement.h"
#include "sampling/peak_search.h"

namespace bztest {

namespace {

uint8_t Pixel(bz::GreyView picture, int64_t x, int64_t y) {
    return picture.at(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

// Every run's centre at threshold t, the run taking in its closing sample
// and going on past the window's end; runs whose plain sum is 0 have none.
// (The sums of a picture's profile fit 64 bits far over.)
std::vector<int32_t> Centres(const std::vector<int64_t>& v, int64_t start, int64_t end,
                             int64_t t) {
    std::vector<int32_t> centres;
    const int64_t n = static_cast<int64_t>(v.size());
    for (int64_t i = start; i < end; ++i) {
        if (v[static_cast<size_t>(i)] <= t) continue;
        int64_t weighted = 0, plain = 0;
        for (; i < n; ++i) {
            weighted += i * v[static_cast<size_t>(i)];
            plain += v[static_cast<size_t>(i)];
            if (v[static_cast<size_t>(i)] <= t) break;
        }
        if (plain != 0)
            centres.push_back(static_cast<int32_t>(static_cast<double>(weighted) /
                                                   static_cast<double>(plain) + 0.5));
    }
    return centres;
}

int32_t CountPeaks(const std::vector<int64_t>& v, int32_t lo, int32_t hi, double factor,
                   bool (*accept)(const int32_t*, int32_t), int32_t beyond) {
    const int64_t start = std::max<int64_t>(static_cast<int64_t>(lo) - 3, 0);
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(hi) + 3, static_cast<int64_t>(v.size()));
    int64_t maximum = 0;
    for (int64_t i = start; i < end; ++i) maximum = std::max(maximum, v[static_cast<size_t>(i)]);
    const int64_t step = static_cast<int64_t>(static_cast<double>(maximum) * 0.02);
    for (int64_t t = static_cast<int64_t>(static_cast<double>(maximum) * factor); t > 0; t -= step) {
        const std::vector<int32_t> centres = Centres(v, start, end, t);
        if (accept(centres.data(), static_cast<int32_t>(centres.size())))
            return static_cast<int32_t>(centres.size()) - beyond;
        if (step == 0) break;
    }
    return -1;
}

}  // namespace

int32_t ReferenceRowCount(const std::vector<int64_t>& profile, int32_t top, int32_t bottom) {
    return CountPeaks(profile, top, bottom, 0.6, bz::IsRowSpacingRegular, 1);
}

int32_t ReferenceColumnCount(const std::vector<int64_t>& profile, int32_t left, int32_t right) {
    return CountPeaks(profile, left, right, 0.8, bz::IsColumnSpacingRegular, 7);
}

std::vector<int64_t> ReferenceRowProfile(bz::GreyView picture) {
    std::vector<int64_t> profile(static_cast<size_t>(picture.height), 0);
    for (int32_t y = 1; y + 1 < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x)
            profile[static_cast<size_t>(y)] +=
                std::abs(Pixel(picture, x, y + 1) - Pixel(picture, x, y - 1));
    return profile;
}

std::vector<int64_t> ReferenceColumnProfile(bz::GreyView picture) {
    std::vector<int64_t> profile(static_cast<size_t>(picture.width), 0);
    for (int32_t x = 1; x + 1 < picture.width; ++x)
        for (int32_t y = 0; y < picture.height; ++y)
            profile[static_cast<size_t>(x)] += Pixel(picture, x - 1, y) - Pixel(picture, x + 1, y);
    return profile;
}

bz::Status ReferenceSegmentSymbol(bz::GreyView picture, bz::Borders borders,
                                  bz::SymbolLayout* layout) {
    if (picture.width <= 0 || picture.height <= 0) return bz::Status::Failed;
    const std::vector<int64_t> rows = ReferenceRowProfile(picture);
    bz::EstimateRowCount(rows.data(), picture.height, borders.top, borders.bottom, layout);
    const std::vector<int64_t> columns = ReferenceColumnProfile(picture);
    bz::EstimateColumnCount(columns.data(), picture.width, borders.left, borders.right, layout);
    if (layout->rows <= 0 || layout->columns <= 0) return bz::Status::Failed;
    if (layout->rows > bz::kMaxSymbolRows || layout->columns > bz::kMaxSymbolColumns ||
        static_cast<int64_t>(layout->rows) * (layout->columns - 4) > bz::kMaxSequenceLength)
        return bz::Status::Failed;
    const double moduleCount = 17.0 * layout->columns + 1.0;
    layout->moduleWidth = static_cast<float>((borders.right - borders.left + 1) / moduleCount);
    layout->rowHeight = static_cast<float>(static_cast<double>(borders.bottom - borders.top + 1) /
                                           layout->rows);
    return bz::Status::Ok;
}

std::vector<uint8_t> ReferenceHorizontalEdges(bz::GreyView picture) {
    const std::vector<uint8_t> copy(picture.data, picture.data + picture.size());
    std::vector<uint8_t> edges(copy.size(), 0);
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 1; x < picture.width; ++x) {
            const size_t i = static_cast<size_t>(y) * picture.width + x;
            edges[i] = static_cast<uint8_t>(std::abs(copy[i] - copy[i - 1]));
        }
    return edges;
}

int32_t ReferencePatternFromEdgeProfile(int64_t* profile, int32_t length,
                                        const bz::SymbolLayout* layout) {
    if (length <= 0) return 0;
    int64_t maximum = 0;
    for (int32_t i = 0; i < length; ++i) maximum = std::max(maximum, profile[i]);
    const int64_t step = std::max<int64_t>(1, maximum / 100);
    auto at = [&](int32_t i) { return i >= 0 && i < length ? profile[i] : 0; };
    std::vector<float> edges;
    for (int64_t t = maximum; t > 0; t -= step) {
        edges.clear();
        for (int32_t i = 0; i < length; ++i) {
            if (profile[i] <= t) continue;
            const int64_t numerator = (i - 1) * at(i - 1) + i * at(i) + (i + 1) * at(i + 1);
            const int64_t denominator = at(i - 1) + at(i) + at(i + 1);
            if (denominator == 0) {
                edges.push_back(static_cast<float>(i));
            } else {
                edges.push_back(static_cast<float>(static_cast<double>(numerator) /
                                                   static_cast<double>(denominator)));
            }
            if (i > 0) profile[i - 1] = 0;
            if (i + 1 < length) profile[i + 1] = 0;
        }
        if (edges.size() > 8) break;
    }
    if (edges.size() < 9) return 0;
    uint32_t number = 0;
    for (size_t k = 0; k < 8; ++k) {
        const double width =
            (static_cast<double>(edges[k + 1]) - static_cast<double>(edges[k])) /
                static_cast<double>(layout->moduleWidth) +
            0.5;
        number = number * 10u + static_cast<uint32_t>(static_cast<int32_t>(width));
    }
    return static_cast<int32_t>(number);
}

bz::Status ReferenceMeasurePatterns(bz::GreyImage picture, const int32_t* rowPositions,
                                    const int32_t* columnPositions,
                                    const bz::SymbolLayout* layout, int32_t* patternMatrix) {
    if (!(17.0 * static_cast<double>(layout->moduleWidth) < 1000.0)) return bz::Status::Failed;
    const std::vector<uint8_t> edges = ReferenceHorizontalEdges(picture.view());
    std::copy(edges.begin(), edges.end(), picture.data);
    const double third = static_cast<double>(layout->moduleWidth) * 0.3333333432674408;
    const int64_t margin =
        layout->moduleWidth < 3.0f ? 0 : std::max<int64_t>(1, static_cast<int64_t>(third));
    const int64_t lines = static_cast<int64_t>(layout->rowHeight);
    for (int32_t i = 0; i < layout->rows; ++i) {
        for (int32_t j = 0; j < layout->columns; ++j) {
            int32_t& entry = patternMatrix[i * layout->columns + j];
            if (j == 0 || j == layout->columns - 1) {
                entry = j == 0 ? bz::kStartPattern : bz::kStopPattern;
                continue;
            }
            const int64_t x0 = columnPositions[j] - margin;
            const int64_t length = std::min<int64_t>(
                std::max<int64_t>(0, columnPositions[j + 1] - columnPositions[j] + 2 * margin + 1),
                bz::kEdgeProfileCapacity);
            std::vector<int64_t> profile(static_cast<size_t>(length), 0);
            for (int64_t k = 0; k < length; ++k)
                for (int64_t t = 0; t < lines; ++t) {
                    const int64_t x = x0 + k, y = rowPositions[i] + t;
                    if (picture.Contains(x, y))
                        profile[static_cast<size_t>(k)] += Pixel(picture.view(), x, y);
                }
            entry = ReferencePatternFromEdgeProfile(profile.data(), static_cast<int32_t>(length),
                                                    layout);
        }
    }
    return bz::Status::Ok;
}

}  // namespace bztest
