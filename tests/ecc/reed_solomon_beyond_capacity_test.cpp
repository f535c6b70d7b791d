// Sequences damaged past what their level can correct must be refused,
// never turned into a different sequence reported as correct.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "ecc/reed_solomon.h"

namespace {

using Sequence = std::vector<uint32_t>;

int64_t Mod(int64_t v) { return ((v % 929) + 929) % 929; }

// Systematic encoder from the definition of the code (minus the remainder
// of data(x) x^E by (x - 3) ... (x - 3^E)); the worked-example test checks
// it against known sequences.
Sequence EncodeRs(const Sequence& data, int ecCount) {
    std::vector<int64_t> generator{1};
    int64_t root = 1;
    for (int j = 1; j <= ecCount; ++j) {
        root = root * 3 % 929;
        std::vector<int64_t> next(generator.size() + 1, 0);
        for (size_t i = 0; i < generator.size(); ++i) {
            next[i] = Mod(next[i] + generator[i]);
            next[i + 1] = Mod(next[i + 1] - root * generator[i]);
        }
        generator = next;
    }
    std::vector<int64_t> rest(data.begin(), data.end());
    rest.resize(data.size() + ecCount, 0);
    for (size_t i = 0; i < data.size(); ++i) {
        const int64_t factor = rest[i];
        for (int k = 0; k <= ecCount; ++k) rest[i + k] = Mod(rest[i + k] - factor * generator[k]);
    }
    Sequence out = data;
    for (int k = 0; k < ecCount; ++k) out.push_back(static_cast<uint32_t>(Mod(-rest[data.size() + k])));
    return out;
}

struct LevelPlan {
    int level;
    int symbols;
};

TEST(RsBeyondCapacity, NoWrongSequenceIsReportedAsCorrect) {
    // Mostly levels 1 to 6; a few symbols at 0, 7 and 8, whose decodes
    // cost the most (7, 8) or cannot correct at all (0).
    const LevelPlan plan[] = {{0, 400}, {1, 1800}, {2, 1800}, {3, 1800}, {4, 1600},
                              {5, 1400}, {6, 1200}, {7, 30},  {8, 8}};
    std::mt19937 random(929417u);
    int total = 0, rejected = 0, wrongAccepted = 0, rightAccepted = 0;
    for (const LevelPlan& p : plan) {
        const int ecCount = 2 << p.level;
        const int t = (ecCount - 2) / 2;
        for (int s = 0; s < p.symbols; ++s) {
            // Moderate lengths: 1 to 40 data codewords beside the descriptor.
            const int dataCount = 1 + static_cast<int>(random() % 40);
            Sequence data(1, static_cast<uint32_t>(dataCount + 1));
            for (int k = 0; k < dataCount; ++k) data.push_back(random() % 929);
            const Sequence truth = EncodeRs(data, ecCount);

            // t + 1 to 2t + 2 errors at distinct positions, each a value
            // other than the true one (sometimes the unreadable mark).
            const int n = static_cast<int>(truth.size());
            int errors = t + 1 + static_cast<int>(random() % (t + 2));
            if (errors > n) errors = n;
            Sequence v = truth;
            std::vector<int> order(n);
            for (int i = 0; i < n; ++i) order[i] = i;
            for (int e = 0; e < errors; ++e) {
                const int pick = e + static_cast<int>(random() % (n - e));
                std::swap(order[e], order[pick]);
                uint32_t& element = v[order[e]];
                if (random() % 8 == 0 && element != 0)
                    element = 929;
                else
                    element = (element + 1 + random() % 928) % 929;
            }

            Sequence corrected(3000, 0);
            const int32_t result = bz::CorrectCodewords(v.data(), n, ecCount, corrected.data());
            ++total;
            if (result != 1)
                ++rejected;
            else if (v != truth)
                ++wrongAccepted;
            else
                ++rightAccepted;
        }
    }
    std::printf("[ beyond t ] %d symbols: %d rejected, %d wrong results reported as success, "
                "%d restored\n",
                total, rejected, wrongAccepted, rightAccepted);
    EXPECT_GE(total, 10000);
    EXPECT_EQ(wrongAccepted, 0);
}

}  // namespace
