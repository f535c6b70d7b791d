// Codewords to bytes against an independent encoder: libzint's module rows
// are read as pattern numbers and run through the lookup, the level vote,
// the error correction and the compaction decoders.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ecc/reed_solomon.h"
#include "highlevel/decode_codewords.h"
#include "sampling/error_correction_level.h"
#include "sampling/patterns_to_codewords.h"
#include "sampling/symbol_layout.h"
#include "support/zint_render.h"

namespace {

struct Payload {
    const char* name;
    std::string bytes;
};

std::string AllBytes() {
    std::string s;
    for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
}

std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + (i * 7 + i / 3) % 10));
    return s;
}

const std::vector<Payload>& Payloads() {
    static const std::vector<Payload> payloads = {
        {"upper", "AAB PDF FOUR ONE SEVEN"},
        {"lower", "the quick brown fox jumps over the lazy dog"},
        {"mixed", "Order 66 & 7,8:9 #12-3.4 $5/6 +7% *8=9^0"},
        {"punctuation", "a;b<c>d@e[f\\g]h_i`j~k!l\r\tm,n:o\np-q.r$s/t\"u|v*w(x)y?z{A}B'C"},
        {"digits-45", Digits(45)},
        {"digits-120", Digits(120)},
        {"digits-then-text", Digits(60) + " pieces of EIGHT " + Digits(15)},
        {"bytes", AllBytes()},
        {"mixture", std::string("Invoice 2026-12-22\n") + Digits(30) + "\x01\x02\xFE\xFF end." +
                        std::string(1, '\0') + "tail"},
    };
    return payloads;
}

// The chain from a pattern matrix to the payload, as a decode runs it
// after extraction. False when a stage refuses.
struct ChainResult {
    bool corrected = false;
    int32_t ecCount = 0;
    std::vector<uint32_t> codewords;
    std::string payload;
};

ChainResult RunChain(const bz::SymbolLayout& shape, const std::vector<int32_t>& matrix,
                     const std::vector<uint32_t>* replaceCodewords = nullptr) {
    ChainResult result;
    bz::SymbolLayout layout = shape;
    std::vector<int32_t> patternMatrix(bz::kWorkArrayCapacity, 0);
    std::copy(matrix.begin(), matrix.end(), patternMatrix.begin());
    std::vector<uint32_t> codewords(bz::kWorkArrayCapacity, 0), corrected(bz::kWorkArrayCapacity, 0);
    int32_t count = 0;
    bz::PatternsToCodewords(&layout, patternMatrix.data(), codewords.data(), &count);
    if (replaceCodewords != nullptr) std::copy(replaceCodewords->begin(), replaceCodewords->end(),
                                               codewords.begin());
    if (bz::ReadErrorCorrectionLevel(&layout, patternMatrix.data()) != bz::Status::Ok) return result;
    result.ecCount = layout.ecCount;
    if (bz::CorrectCodewords(codewords.data(), count, layout.ecCount, corrected.data()) != bz::Status::Ok)
        return result;
    result.corrected = true;
    result.codewords.assign(codewords.begin(), codewords.begin() + count);
    const int32_t descriptor = static_cast<int32_t>(corrected[0]);
    EXPECT_GE(descriptor, 1);
    EXPECT_LE(descriptor, count - layout.ecCount);
    uint8_t data[3000];
    int32_t length = -1;
    bz::DecodeCodewords(codewords.data(), descriptor, count, data, &length);
    EXPECT_GE(length, 0);
    EXPECT_LT(length, 3000);
    if (length >= 0 && length < 3000) {
        EXPECT_EQ(data[length], 0);
        result.payload.assign(reinterpret_cast<const char*>(data), length);
    }
    return result;
}

struct Encoded {
    bztest::ZintSymbol symbol;
    bz::SymbolLayout layout{};
    std::vector<int32_t> matrix;
};

bool Encode(const std::string& payload, int level, int dataColumns, Encoded* out) {
    bztest::SymbolRequest request;
    request.payload = payload;
    request.ecLevel = level;
    request.dataColumns = dataColumns;
    std::string error;
    if (!bztest::EncodePdf417(request, &out->symbol, &error)) return false;
    out->layout.rows = out->symbol.rows;
    out->layout.columns = out->symbol.dataColumns + 4;
    out->matrix = bztest::PatternMatrix(out->symbol);
    return true;
}

TEST(ZintRoundTrip, EveryModeLevelAndColumnCountDecodesExactly) {
    const int columnChoices[] = {1, 2, 3, 4, 5, 7, 9, 12, 16, 20, 25, 30};
    int decodedPerLevel[9] = {};
    for (int level = 0; level <= 8; ++level) {
        for (int columns : columnChoices) {
            for (const Payload& p : Payloads()) {
                Encoded e;
                if (!Encode(p.bytes, level, columns, &e)) continue;  // does not fit 90 rows
                SCOPED_TRACE(std::string(p.name) + " level " + std::to_string(level) +
                             " columns " + std::to_string(columns) + " (libzint chose " +
                             std::to_string(e.symbol.dataColumns) + " x " +
                             std::to_string(e.symbol.rows) + ")");
                ChainResult r = RunChain(e.layout, e.matrix);
                ASSERT_TRUE(r.corrected);
                EXPECT_EQ(r.ecCount, 2 << level);
                EXPECT_EQ(r.payload, p.bytes);
                ++decodedPerLevel[level];
            }
        }
    }
    // Every level must have been exercised on most of the grid.
    for (int level = 0; level <= 8; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        EXPECT_GE(decodedPerLevel[level], level < 7 ? 60 : 20);
    }
}

TEST(ZintRoundTrip, ColumnCountsOneToThirtyAndRowsLibzintChose) {
    for (int columns = 1; columns <= 30; ++columns) {
        Encoded e;
        const std::string payload = "Columns " + std::to_string(columns) + " " + Digits(3 * columns);
        ASSERT_TRUE(Encode(payload, 3, columns, &e)) << columns;
        EXPECT_GE(e.symbol.rows, 3);
        EXPECT_LE(e.symbol.rows, 90);
        ChainResult r = RunChain(e.layout, e.matrix);
        ASSERT_TRUE(r.corrected) << columns;
        EXPECT_EQ(r.payload, payload) << columns;
    }
}

// Replaces `errors` distinct codewords by other values (929 where
// `unreadable`), never the same value.
std::vector<uint32_t> Damage(const std::vector<uint32_t>& clean, int errors, bool unreadable,
                             std::mt19937& random) {
    std::vector<uint32_t> damaged = clean;
    std::vector<int> positions(clean.size());
    for (size_t i = 0; i < positions.size(); ++i) positions[i] = static_cast<int>(i);
    for (int k = 0; k < errors; ++k) {
        const size_t pick = k + random() % (positions.size() - k);
        std::swap(positions[k], positions[pick]);
        uint32_t& v = damaged[positions[k]];
        if (unreadable) {
            v = 929;
        } else {
            v = (v + 1 + random() % 928) % 929;
        }
    }
    return damaged;
}

TEST(ZintRoundTrip, ErrorsWithinCapacityAreCorrected) {
    std::mt19937 random(20261222);
    for (int level = 1; level <= 8; ++level) {
        const int capacity = ((2 << level) - 2) / 2;
        // Levels 7 and 8 cost far more per correction: fewer symbols there.
        const size_t payloadCount = level >= 7 ? 2 : Payloads().size();
        for (int columns : {4, 10, 24}) {
            if (level >= 7 && columns != 24) continue;
            for (size_t i = 0; i < payloadCount; ++i) {
                const Payload& p = Payloads()[i];
                Encoded e;
                if (!Encode(p.bytes, level, columns, &e)) continue;
                ChainResult clean = RunChain(e.layout, e.matrix);
                ASSERT_TRUE(clean.corrected);
                for (bool unreadable : {false, true}) {
                    for (int errors : {1, capacity / 2, capacity}) {
                        SCOPED_TRACE(std::string(p.name) + " level " + std::to_string(level) +
                                     " errors " + std::to_string(errors) +
                                     (unreadable ? " unreadable" : " wrong"));
                        auto damaged = Damage(clean.codewords, errors, unreadable, random);
                        ChainResult r = RunChain(e.layout, e.matrix, &damaged);
                        ASSERT_TRUE(r.corrected);
                        EXPECT_EQ(r.codewords, clean.codewords);
                        EXPECT_EQ(r.payload, p.bytes);
                    }
                }
            }
        }
    }
}

TEST(ZintRoundTrip, UnreadableZeroCodewordIsRestoredToZero) {
    // "AA" in upper case is the text codeword 0 (values 0 and 0).
    const std::string payload = "AAAAAAAAAAAAAAAAAAAAAAAA";
    for (int level : {0, 1, 3}) {
        Encoded e;
        ASSERT_TRUE(Encode(payload, level, 3, &e));
        ChainResult clean = RunChain(e.layout, e.matrix);
        ASSERT_TRUE(clean.corrected);
        std::vector<uint32_t> damaged = clean.codewords;
        int zeros = 0;
        for (size_t i = 1; i < damaged.size() && zeros < 1 + level; ++i)
            if (damaged[i] == 0) {
                damaged[i] = 929;
                ++zeros;
            }
        ASSERT_GT(zeros, 0);
        ChainResult r = RunChain(e.layout, e.matrix, &damaged);
        ASSERT_TRUE(r.corrected) << level;
        EXPECT_EQ(r.codewords, clean.codewords) << level;
        EXPECT_EQ(r.payload, payload) << level;
    }
}

}  // namespace
