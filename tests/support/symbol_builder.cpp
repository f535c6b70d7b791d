#include "core/symbol_facts.h"
#include "support/symbol_builder.h"

#include <cstddef>
#include <string>

#include "sampling/codeword_table.h"
#include "sampling/symbol_layout.h"

namespace bztest {

namespace {

constexpr uint32_t kPrime = 929;

uint32_t PowerOfThree(int exponent) {
    uint32_t v = 1;
    for (int i = 0; i < exponent; ++i) v = v * 3 % kPrime;
    return v;
}

int32_t Pattern(int row, uint32_t codeword) {
    if (codeword >= kPrime) return 0;
    return bz::kCodewordPatternTable[(row % 3) * bz::kClusterSize + codeword];
}

}  // namespace

std::vector<uint32_t> AppendErrorCorrection(const std::vector<uint32_t>& data, int ecCount) {
    // Generator coefficients, highest power first: g[0] = 1.
    std::vector<uint32_t> g{1};
    for (int j = 1; j <= ecCount; ++j) {
        const uint32_t root = PowerOfThree(j);
        std::vector<uint32_t> next(g.size() + 1, 0);
        for (std::size_t i = 0; i < g.size(); ++i) {
            next[i] = (next[i] + g[i]) % kPrime;
            next[i + 1] = (next[i + 1] + kPrime - g[i] * root % kPrime) % kPrime;
        }
        g = next;
    }
    // Long division of data(x) * x^ecCount by g(x).
    std::vector<uint32_t> work(data.size() + ecCount, 0);
    for (std::size_t i = 0; i < data.size(); ++i) work[i] = data[i] % kPrime;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const uint32_t factor = work[i];
        if (factor == 0) continue;
        for (std::size_t k = 0; k < g.size(); ++k)
            work[i + k] = (work[i + k] + kPrime - factor * g[k] % kPrime) % kPrime;
    }
    std::vector<uint32_t> sequence = data;
    for (int k = 0; k < ecCount; ++k)
        sequence.push_back((kPrime - work[data.size() + k]) % kPrime);
    return sequence;
}

std::vector<int32_t> BuildPatternMatrix(int rows, int dataColumns, int level,
                                        const std::vector<uint32_t>& codewords) {
    const int columns = dataColumns + 4;
    std::vector<int32_t> matrix;
    matrix.reserve(static_cast<std::size_t>(rows) * columns);
    for (int r = 0; r < rows; ++r) {
        const uint32_t base = 30 * (r / 3);
        const uint32_t rowsPart = (rows - 1) / 3;
        const uint32_t levelPart = 3 * level + (rows - 1) % 3;
        const uint32_t columnsPart = dataColumns - 1;
        uint32_t left, right;
        switch (r % 3) {
            case 0: left = base + rowsPart; right = base + columnsPart; break;
            case 1: left = base + levelPart; right = base + rowsPart; break;
            default: left = base + columnsPart; right = base + levelPart; break;
        }
        matrix.push_back(bz::kStartPattern);
        matrix.push_back(Pattern(r, left));
        for (int j = 0; j < dataColumns; ++j)
            matrix.push_back(Pattern(r, codewords[static_cast<std::size_t>(r) * dataColumns + j]));
        matrix.push_back(Pattern(r, right));
        matrix.push_back(bz::kStopPattern);
    }
    return matrix;
}

int32_t UnlistedPattern() {
    static const int32_t pattern = [] {
        // Widths 1 ... 6 summing to 17, in counting order of the number.
        for (int32_t number = 11111111; number <= 66666666; ++number) {
            int sum = 0;
            bool usable = true;
            for (int32_t n = number; n > 0 && usable; n /= 10) {
                const int digit = n % 10;
                usable = digit >= 1 && digit <= 6;
                sum += digit;
            }
            if (!usable || sum != 17) continue;
            bool listed = false;
            for (int32_t table = 0; table < 3 && !listed; ++table)
                listed = bz::FindCodeword(table, number) != static_cast<int32_t>(kPrime);
            if (!listed) return number;
        }
        return 0;
    }();
    return pattern;
}

std::vector<std::vector<uint8_t>> PatternModules(int rows, int columns,
                                                 const std::vector<int32_t>& matrix) {
    std::vector<std::vector<uint8_t>> modules(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        for (int j = 0; j < columns; ++j) {
            int32_t pattern = matrix[static_cast<std::size_t>(r) * columns + j];
            if (pattern == 0) pattern = UnlistedPattern();
            const std::string digits = std::to_string(pattern);
            for (std::size_t e = 0; e < digits.size(); ++e)
                modules[static_cast<std::size_t>(r)].insert(modules[static_cast<std::size_t>(r)].end(),
                                                             static_cast<std::size_t>(digits[e] - '0'),
                                                             e % 2 == 0 ? 1 : 0);
        }
    }
    return modules;
}

std::vector<uint32_t> Join(std::initializer_list<std::vector<uint32_t>> pieces) {
    std::vector<uint32_t> joined;
    for (const std::vector<uint32_t>& piece : pieces)
        joined.insert(joined.end(), piece.begin(), piece.end());
    return joined;
}

}  // namespace bztest
