// Sequences damaged past what their level can correct must be refused,
// never turned into a different sequence reported as correct.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "ecc/reed_solomon.h"
#include "support/symbol_builder.h"

namespace {

using Sequence = std::vector<uint32_t>;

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
            const Sequence truth = bztest::AppendErrorCorrection(data, ecCount);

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
            const bz::Status result = bz::CorrectCodewords(v.data(), n, ecCount, corrected.data());
            ++total;
            if (result != bz::Status::Ok)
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
