// Numeric compaction: base-900 groups to decimal digits, checked against
// plain schoolbook arithmetic on decimal strings.
#include "highlevel/numeric_compaction.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Schoolbook reference: the decimal digits of the base-900 number
// places[0] ... places[n - 1] (most significant first), no leading zeros.
std::string SchoolbookDecimal(const std::vector<uint32_t>& places) {
    std::vector<int> digits;  // least significant first
    for (uint32_t place : places) {
        int carry = static_cast<int>(place);
        for (int& d : digits) {
            const int v = d * 900 + carry;
            d = v % 10;
            carry = v / 10;
        }
        while (carry > 0) {
            digits.push_back(carry % 10);
            carry /= 10;
        }
    }
    std::string s;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) s.push_back(static_cast<char>('0' + *it));
    return s;
}

// The inverse, as an encoder does it: a decimal string by repeated long
// division into base-900 places, most significant first.
std::vector<uint32_t> DecimalToBase900(std::string decimal) {
    std::vector<uint32_t> places;
    while (!(decimal.empty() || decimal == "0")) {
        std::string quotient;
        int remainder = 0;
        for (char c : decimal) {
            remainder = remainder * 10 + (c - '0');
            const int q = remainder / 900;
            remainder %= 900;
            if (!quotient.empty() || q != 0) quotient.push_back(static_cast<char>('0' + q));
        }
        places.insert(places.begin(), static_cast<uint32_t>(remainder));
        decimal = quotient;
    }
    return places;
}

std::string DecodeDigits(const std::vector<int32_t>& group) {
    char digits[bz::kNumericGroupDigits];
    int32_t count = -1;
    bz::Base900ToDecimal(group.data(), static_cast<int32_t>(group.size()), digits, &count);
    EXPECT_GE(count, 0);
    EXPECT_LE(count, bz::kNumericGroupDigits);
    return std::string(digits, count < 0 ? 0 : count);
}

// Runs a numeric run that follows a 902 and ends at count.
std::string DecodeRun(const std::vector<uint32_t>& run, int32_t* cursorAfter = nullptr) {
    std::vector<uint32_t> codewords = {static_cast<uint32_t>(run.size() + 2), 902};
    codewords.insert(codewords.end(), run.begin(), run.end());
    uint8_t data[3000] = {};
    bz::ByteSink out{data, 0};
    int32_t cursor = 2;
    bz::DecodeNumericRun(codewords.data(), static_cast<int32_t>(codewords.size()), &cursor, &out);
    if (cursorAfter != nullptr) *cursorAfter = cursor;
    return std::string(reinterpret_cast<const char*>(data), out.length);
}

TEST(NumericCompactionValue, PlacesMostSignificantFirst) {
    const int32_t places[] = {1, 2, 3, 4, 5};
    EXPECT_EQ(bz::Base900Value(places, 5),
              int64_t{1} * 656100000000 + 2 * 729000000 + 3 * 810000 + 4 * 900 + 5);
    const int32_t top[] = {899, 899, 899, 899, 899};
    EXPECT_EQ(bz::Base900Value(top, 5), int64_t{590490000000000} - 1);
    EXPECT_EQ(bz::Base900Value(places, 0), 0);
    EXPECT_EQ(bz::Base900Value(places, -3), 0);
}

TEST(NumericCompactionGroup, WorkedExamples) {
    struct Case {
        std::vector<int32_t> group;
        std::string digits;
    };
    const Case cases[] = {
        {{12, 434}, "11234"}, {{1, 107}, "1007"}, {{1, 929}, "1829"},
        {{5}, "5"},           {{0}, ""},          {{}, ""},
        {{0, 0, 0, 1}, "1"},  // leading zero places do not give digits
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeDigits(c.group), c.digits);
}

TEST(NumericCompactionGroup, FifteenTimes899IsNineHundredToTheFifteenthMinusOne) {
    // 900^15 = 9^15 x 10^30 = 205891132094649 x 10^30.
    const std::string expected = "205891132094648" + std::string(30, '9');
    const std::vector<uint32_t> places(15, 899);
    ASSERT_EQ(SchoolbookDecimal(places), expected);
    EXPECT_EQ(DecodeDigits(std::vector<int32_t>(15, 899)), expected);
    EXPECT_EQ(DecodeRun(places), expected.substr(1));
    EXPECT_EQ(DecodeRun(places).size(), 44u);
}

TEST(NumericCompactionGroup, RandomGroupsAgreeWithSchoolbook) {
    std::mt19937 random(9021);
    for (int trial = 0; trial < 5000; ++trial) {
        const int length = 1 + static_cast<int>(random() % 15);
        std::vector<uint32_t> places(length);
        std::vector<int32_t> group(length);
        for (int i = 0; i < length; ++i) {
            // Mostly valid places, sometimes the full values 900 ... 929.
            places[i] = random() % 8 == 0 ? 900 + random() % 30 : random() % 900;
            group[i] = static_cast<int32_t>(places[i]);
        }
        ASSERT_EQ(DecodeDigits(group), SchoolbookDecimal(places)) << trial;
    }
    // The largest group of all: 15 places of 929, 45 digits.
    const std::string top = SchoolbookDecimal(std::vector<uint32_t>(15, 929));
    ASSERT_EQ(top.size(), 45u);
    EXPECT_EQ(DecodeDigits(std::vector<int32_t>(15, 929)), top);
}

TEST(NumericCompactionGroup, OutOfRangeCodewordsStayInsideTheBuffer) {
    // No symbol holds these; they are taken as 0 and 929.
    EXPECT_EQ(DecodeDigits({-5, 1}), DecodeDigits({0, 1}));
    EXPECT_EQ(DecodeDigits(std::vector<int32_t>(15, 2000000000)),
              SchoolbookDecimal(std::vector<uint32_t>(15, 929)));
    // Longer than a group: the last 15 codewords count.
    std::vector<int32_t> long_group(20, 7);
    long_group[0] = 899;
    EXPECT_EQ(DecodeDigits(long_group), DecodeDigits(std::vector<int32_t>(15, 7)));
}

TEST(NumericCompactionRun, RunsAndGroups) {
    int32_t cursor = 0;
    EXPECT_EQ(DecodeRun({12, 434}, &cursor), "1234");
    EXPECT_EQ(cursor, 4);
    EXPECT_EQ(DecodeRun({1, 107}), "007");
    EXPECT_EQ(DecodeRun({1, 929}), "829");
    EXPECT_EQ(DecodeRun({5}), "");
    EXPECT_EQ(DecodeRun({0}), "");
    EXPECT_EQ(DecodeRun({}, &cursor), "");
    EXPECT_EQ(cursor, 2);

    // 16 codewords: a group of 15, then a group of one whose only digit is
    // its leading 1, dropped as well.
    std::vector<uint32_t> sixteen(15, 899);
    sixteen.push_back(1);
    EXPECT_EQ(DecodeRun(sixteen, &cursor), "05891132094648" + std::string(30, '9'));
    EXPECT_EQ(cursor, 18);
    // Groups of 15 and 2 are decoded separately, not joined.
    std::vector<uint32_t> seventeen(15, 899);
    seventeen.push_back(1);
    seventeen.push_back(107);
    EXPECT_EQ(DecodeRun(seventeen), "05891132094648" + std::string(30, '9') + "007");
}

TEST(NumericCompactionRun, StopsAtRunEndingCodeword) {
    const uint32_t codewords[] = {7, 902, 12, 434, 900, 1, 107};
    uint8_t data[3000] = {};
    bz::ByteSink out{data, 0};
    int32_t cursor = 2;
    bz::DecodeNumericRun(codewords, 7, &cursor, &out);
    EXPECT_EQ(cursor, 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), out.length), "1234");
}

TEST(NumericCompactionRun, LongDigitStringEncodedByHandDecodesBack) {
    // 100 digits with runs of zeros, in chunks of 44: each chunk with a 1
    // in front, as a base-900 number.
    std::string digits;
    for (int i = 0; i < 100; ++i) digits.push_back(static_cast<char>('0' + (i * i + 3 * i) % 10));
    digits.replace(44, 5, "00000");  // a chunk that starts with zeros
    std::vector<uint32_t> run;
    for (size_t start = 0; start < digits.size(); start += 44) {
        const std::vector<uint32_t> group = DecimalToBase900("1" + digits.substr(start, 44));
        ASSERT_LE(group.size(), 15u);
        ASSERT_EQ(SchoolbookDecimal(group), "1" + digits.substr(start, 44));
        run.insert(run.end(), group.begin(), group.end());
    }
    ASSERT_EQ(run.size(), 15u + 15u + 5u);  // 45, 45 and 13 digits
    EXPECT_EQ(DecodeRun(run), digits);
}

}  // namespace
