// The decoder on codeword sequences of symbols made by libzint, an
// encoder independent of this library, at every error-correction level.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ecc/reed_solomon.h"
#include "ecc/rs_steps.h"
#include "ecc/syndrome.h"
#include "sampling/codeword_table.h"
#include "support/zint_render.h"

namespace {

using Sequence = std::vector<uint32_t>;

// Codeword of each pattern number, one map per cluster table.
const std::map<int32_t, uint32_t>& ClusterMap(int table) {
    // Inverts the library's table, which holds 929 patterns for each of three clusters, so a
    // pattern leads back to its codeword. The maps are built once, on the first call; later calls
    // only read them.
    static const std::vector<std::map<int32_t, uint32_t>> maps = [] {
        std::vector<std::map<int32_t, uint32_t>> m(3);
        for (int t = 0; t < 3; ++t)
            for (uint32_t k = 0; k < 929; ++k) m[t][bz::kCodewordPatternTable[t * 929 + k]] = k;
        return m;
    }();
    return maps[table];
}

struct LevelSymbol {
    int ecCount = 0;
    Sequence codewords;
};

// The codeword sequence of a libzint symbol: data columns of each row,
// looked up in the cluster table of row r mod 3.
LevelSymbol MakeSymbol(int level, int dataColumns, const std::string& payload) {
    bztest::SymbolRequest request;
    request.payload = payload;
    request.dataColumns = dataColumns;
    request.ecLevel = level;
    bztest::ZintSymbol symbol;
    std::string error;
    LevelSymbol out;
    if (!bztest::EncodePdf417(request, &symbol, &error)) {
        ADD_FAILURE() << "libzint: " << error;
        return out;
    }
    const std::vector<int32_t> patterns = bztest::PatternMatrix(symbol);
    // A PDF417 row also has a start pattern, a left and a right row indicator and a stop pattern,
    // hence the 4. The inner loop skips two patterns at each end: with 3 data columns there are 7
    // patterns, and j runs over 2, 3 and 4.
    const int columns = symbol.dataColumns + 4;
    for (int r = 0; r < symbol.rows; ++r) {
        const auto& map = ClusterMap(r % 3);
        for (int j = 2; j <= columns - 3; ++j) {
            const auto found = map.find(patterns[r * columns + j]);
            if (found == map.end()) {
                ADD_FAILURE() << "pattern not in its cluster table, row " << r << " column " << j;
                // ADD_FAILURE does not return, so the loop goes on. The out-of-range value 929
                // holds the place, so that later codewords keep their positions.
                out.codewords.push_back(929);
            } else {
                out.codewords.push_back(found->second);
            }
        }
    }
    // Level 0 gives 2 error correction codewords and level 8 gives 512. When encoding fails this
    // line is not reached and the count stays 0.
    out.ecCount = 2 << level;
    return out;
}

// Printable ASCII from space to '~', the same text for the same length and seed on every run. The
// low 16 bits of the generator repeat with short periods, so the characters come from the high
// ones.
std::string Payload(size_t length, uint32_t seed) {
    std::string s;
    uint32_t x = seed;
    for (size_t i = 0; i < length; ++i) {
        x = x * 1103515245u + 12345u;
        s.push_back(static_cast<char>(' ' + (x >> 16) % 95));
    }
    return s;
}

// Replaces `errors` distinct elements by wrong values; every third one by
// the unreadable mark 929, except where the true codeword is 0 (there 929
// would be no error at all).
void Damage(Sequence& v, int errors, std::mt19937& random) {
    // A partial shuffle: step e swaps a random entry from position e onwards into place e, so no
    // element is picked twice. The number of errors must not exceed the size of the sequence, or
    // the modulus below reaches 0.
    std::vector<size_t> order(v.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    for (int e = 0; e < errors; ++e) {
        const size_t pick = e + random() % (order.size() - e);
        std::swap(order[e], order[pick]);
        uint32_t& element = v[order[e]];
        if (e % 3 == 2 && element != 0) {
            element = 929;
        } else {
            // The shift is 1 to 928 modulo 929, so it cannot be a full turn. A 5 with the draw 927
            // becomes 933 % 929 = 4.
            element = (element + 1 + random() % 928) % 929;  // never the true value
        }
    }
}

struct LevelCase {
    int level;
    int dataColumns;
    size_t payloadLength;
};

// Level, columns and payload chosen so that levels 7 and 8 still fit
// PDF417's 928 codewords.
const LevelCase kLevels[] = {
    {0, 3, 40}, {1, 4, 60},  {2, 5, 80},  {3, 6, 90},  {4, 8, 120},
    {5, 10, 150}, {6, 12, 200}, {7, 15, 150}, {8, 20, 60},
};

TEST(RsSymbols, LibzintSequencesAreCodewordsWithTheExpectedCapacity) {
    const int capacities[] = {0, 1, 3, 7, 15, 31, 63, 127, 255};
    for (const LevelCase& c : kLevels) {
        const LevelSymbol s = MakeSymbol(c.level, c.dataColumns, Payload(c.payloadLength, 7));
        ASSERT_EQ(s.ecCount, 2 << c.level);
        ASSERT_GT(s.codewords.size(), static_cast<size_t>(s.ecCount));
        ASSERT_LE(s.codewords.size(), 928u);
        const int32_t n = static_cast<int32_t>(s.codewords.size());
        // Checks all ecCount syndromes, including the last two, which are not among the ecCount -
        // 2 that RsDecode is told to solve from.
        for (int j = 1; j <= s.ecCount; ++j)
            ASSERT_EQ(bz::Syndrome(s.codewords.data(), n, j), 0) << "level " << c.level << " S_" << j;
        // Two syndromes are held back as a check and each error takes two of the rest. Level 2 has
        // 8 error correction codewords, so 6 syndromes and 3 errors.
        EXPECT_EQ((s.ecCount - 2) / 2, capacities[c.level]);

        // Exactly t errors: the decoder solves for all t of them.
        std::mt19937 random(1000 + c.level);
        Sequence v = s.codewords;
        const int t = capacities[c.level];
        Damage(v, t, random);
        EXPECT_EQ(bz::RsDecode(v.data(), n, s.ecCount - 2), t) << "level " << c.level;
        EXPECT_EQ(v, s.codewords) << "level " << c.level;
    }
}

TEST(RsSymbols, UpToCapacityErrorsAreCorrectedAtEveryLevel) {
    for (const LevelCase& c : kLevels) {
        const LevelSymbol s = MakeSymbol(c.level, c.dataColumns, Payload(c.payloadLength, 11));
        const int32_t n = static_cast<int32_t>(s.codewords.size());
        const int t = (s.ecCount - 2) / 2;
        std::mt19937 random(2000 + c.level);
        for (int run = 0; run < 12; ++run) {
            // The draw covers 0 to t. The first two runs override it, so a clean sequence and a
            // full load of errors are tested at each level whatever the seed gives.
            int errors = static_cast<int>(random() % (t + 1));
            if (run == 0) errors = 0;
            if (run == 1) errors = t;
            Sequence v = s.codewords;
            Damage(v, errors, random);
            // 0xFFFF is no codeword, so an entry that still holds it was not written.
            Sequence corrected(3000, 0xFFFFu);
            ASSERT_EQ(bz::CorrectCodewords(v.data(), n, s.ecCount, corrected.data()), bz::Status::Ok)
                << "level " << c.level << " errors " << errors;
            ASSERT_EQ(v, s.codewords) << "level " << c.level << " errors " << errors;
            // The first codeword is the symbol length descriptor, which counts itself and the data
            // but not the error correction. The output must hold just that many codewords, with
            // the next entry untouched.
            const uint32_t length = s.codewords[0];
            for (uint32_t k = 0; k < length; ++k) ASSERT_EQ(corrected[k], s.codewords[k]);
            ASSERT_EQ(corrected[length], 0xFFFFu);
        }
    }
}

TEST(RsSymbols, UnreadableCodewordsWithinCapacityIncludingTrueZeros) {
    // Text "AA" is codeword 0, so this payload gives many data codewords 0.
    for (int level : {1, 3, 5, 7}) {
        const LevelSymbol s = MakeSymbol(level, 6, std::string(40, 'A') + "xyz" + std::string(20, 'A'));
        const int32_t n = static_cast<int32_t>(s.codewords.size());
        const int t = (s.ecCount - 2) / 2;
        std::vector<size_t> zeros, others;
        for (size_t k = 0; k < s.codewords.size(); ++k) (s.codewords[k] == 0 ? zeros : others).push_back(k);
        // Guards the premise of the test: with few zeros in the symbol, the marks on them would
        // prove little.
        ASSERT_GE(zeros.size(), 10u) << "level " << level;

        // Every zero unreadable (invisible to the syndromes), and t other
        // elements unreadable too (true errors).
        Sequence v = s.codewords;
        // 929 is 0 modulo 929, so these marks leave the syndromes unchanged and use up no
        // capacity. The marks in total can therefore exceed t and still be corrected.
        for (size_t k : zeros) v[k] = 929;
        std::mt19937 random(3000 + level);
        for (int e = 0; e < t; ++e) {
            const size_t pick = e + random() % (others.size() - e);
            std::swap(others[e], others[pick]);
            v[others[e]] = 929;
        }
        Sequence corrected(3000, 0);
        ASSERT_EQ(bz::CorrectCodewords(v.data(), n, s.ecCount, corrected.data()), bz::Status::Ok) << level;
        EXPECT_EQ(v, s.codewords) << "level " << level << ": the marks on true zeros became 0";
        for (uint32_t k = 0; k < s.codewords[0]; ++k) EXPECT_EQ(corrected[k], s.codewords[k]);
    }
}

TEST(RsSymbols, TwoThreadsCorrectDifferentSequencesAtOnce) {
    const LevelSymbol first = MakeSymbol(6, 12, Payload(200, 21));
    const LevelSymbol second = MakeSymbol(5, 9, Payload(170, 22));
    const LevelSymbol large = MakeSymbol(7, 15, Payload(150, 23));
    // Each thread writes only its own element and the main thread reads both after the joins, so
    // no lock is needed.
    int failures[2] = {0, 0};
    auto work = [&](int id, const LevelSymbol& s, const LevelSymbol& occasional) {
        std::mt19937 random(4000 + id);
        for (int run = 0; run < 60; ++run) {
            // Runs 19, 39 and 59 switch to the level 7 symbol, so the capacity jumps from 63 or 31
            // to 127 and back within one thread. Both threads read that same symbol, and each
            // damages its own copy.
            const LevelSymbol& target = run % 20 == 19 ? occasional : s;
            const int t = (target.ecCount - 2) / 2;
            Sequence v = target.codewords;
            Damage(v, static_cast<int>(random() % (t + 1)), random);
            Sequence corrected(3000, 0);
            const bz::Status result = bz::CorrectCodewords(v.data(), static_cast<int32_t>(v.size()),
                                                        target.ecCount, corrected.data());
            if (result != bz::Status::Ok || v != target.codewords || corrected[0] != target.codewords[0])
                ++failures[id];
        }
    };
    // std::thread copies its arguments, so std::cref passes the symbols by reference. They stay
    // alive because both threads are joined before the test returns.
    std::thread a(work, 0, std::cref(first), std::cref(large));
    std::thread b(work, 1, std::cref(second), std::cref(large));
    a.join();
    b.join();
    EXPECT_EQ(failures[0], 0);
    EXPECT_EQ(failures[1], 0);
}

}  // namespace
