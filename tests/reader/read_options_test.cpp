// Options out of range, in the C++ and the C interface: refused with their
// own status before anything is read, whatever the value (NaN, the
// infinities, the largest doubles, values cast into the effort's enum), so
// that no conversion out of range is ever made (the sanitizer build runs
// this with float-cast-overflow checks). Valid extremes still read, and a
// budget no picture's binary view fits into times out, on any machine.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "bzreader.h"
#include "reader/reader_views.h"
#include "support/zint_render.h"

namespace {

using readertest::View;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

bztest::GreyPicture Symbol(const std::string& payload) {
    bztest::SymbolRequest request;
    request.payload = payload;
    request.dataColumns = 3;
    bztest::ZintSymbol symbol;
    std::string error;
    EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    bztest::RenderOptions options;
    options.moduleWidth = 3;
    options.rowHeight = 9;
    options.quietZone = 4;
    return bztest::RenderSymbol(symbol, options);
}

struct OptionCase {
    const char* what;
    bzreader::Effort effort;
    double budgetMs;
    int32_t maxSymbols;
    bzreader::Status status;  // of Read (InvalidOption, or what a read gives)
    uint32_t formats = bzreader::kAllFormats;
};

const OptionCase kCases[] = {
    {"NaN budget", bzreader::Effort::Normal, kNaN, 16, bzreader::Status::InvalidOption},
    {"infinite budget", bzreader::Effort::Normal, kInf, 16, bzreader::Status::InvalidOption},
    {"-infinite budget", bzreader::Effort::Normal, -kInf, 16, bzreader::Status::InvalidOption},
    {"-1e300 budget", bzreader::Effort::Normal, -1e300, 16, bzreader::Status::InvalidOption},
    {"-1 budget", bzreader::Effort::Normal, -1.0, 16, bzreader::Status::InvalidOption},
    {"no symbols wanted", bzreader::Effort::Normal, 0.0, 0, bzreader::Status::InvalidOption},
    {"-5 symbols wanted", bzreader::Effort::Normal, 0.0, -5, bzreader::Status::InvalidOption},
    {"effort 7", static_cast<bzreader::Effort>(7), 0.0, 16, bzreader::Status::InvalidOption},
    {"effort -1", static_cast<bzreader::Effort>(-1), 0.0, 16, bzreader::Status::InvalidOption},
    {"no format", bzreader::Effort::Normal, 0.0, 16, bzreader::Status::InvalidOption, 0u},
    {"a format bit past the three", bzreader::Effort::Normal, 0.0, 16, bzreader::Status::InvalidOption, 8u},
    {"every bit", bzreader::Effort::Normal, 0.0, 16, bzreader::Status::InvalidOption, ~0u},
    // The picture holds a PDF417 symbol: found only where that is asked.
    {"PDF417 only", bzreader::Effort::Fast, 0.0, 1, bzreader::Status::Ok,
     bzreader::FormatFlag(bzreader::Format::Pdf417)},
    {"the other two only", bzreader::Effort::Fast, 0.0, 1, bzreader::Status::NotFound,
     bzreader::FormatFlag(bzreader::Format::CompactPdf417) | bzreader::FormatFlag(bzreader::Format::MicroPdf417)},
    // Valid: no budget, the largest doubles (cut to 100 hours), -0.
    {"no budget", bzreader::Effort::Fast, 0.0, 1, bzreader::Status::Ok},
    {"-0 budget", bzreader::Effort::Fast, -0.0, 1, bzreader::Status::Ok},
    {"largest budget", bzreader::Effort::Thorough, kMax, 1, bzreader::Status::Ok},
    {"1e300 budget", bzreader::Effort::Normal, 1e300, 16, bzreader::Status::Ok},
    // The binary view of this picture is expected to take far more than a
    // microsecond: it is passed over, and the read times out at once.
    {"a microsecond", bzreader::Effort::Normal, 1e-3, 16, bzreader::Status::TimedOut},
};

TEST(ReadOptions, OutOfRangeValuesAreRefusedInEveryCppCall) {
    const bztest::GreyPicture picture = Symbol("options");
    for (const OptionCase& c : kCases) {
        bzreader::ReadOptions options;
        options.effort = c.effort;
        options.timeBudgetMs = c.budgetMs;
        options.maxSymbols = c.maxSymbols;
        options.formats = c.formats;
        const bzreader::ReadResult one = bzreader::Read(View(picture), options);
        EXPECT_EQ(one.status, c.status) << c.what;
        if (c.status == bzreader::Status::Ok) {
            EXPECT_EQ(std::string(one.payload.begin(), one.payload.end()), "options") << c.what;
            EXPECT_EQ(one.format, bzreader::Format::Pdf417) << c.what;
        }
        bzreader::Status status = bzreader::Status::Ok;
        const std::vector<bzreader::ReadResult> all = bzreader::ReadAll(View(picture), options, &status);
        EXPECT_EQ(status, c.status) << c.what;
        EXPECT_EQ(all.size(), c.status == bzreader::Status::Ok ? 1u : 0u) << c.what;
        EXPECT_EQ(bzreader::ReadAll(View(picture), options).size(), all.size()) << c.what;
    }
}

// A bad picture is told before bad options.
TEST(ReadOptions, ABadPictureIsToldFirst) {
    bzreader::ReadOptions options;
    options.timeBudgetMs = kNaN;
    bzreader::Status status = bzreader::Status::Ok;
    EXPECT_TRUE(bzreader::ReadAll(bzreader::GreyView(), options, &status).empty());
    EXPECT_EQ(status, bzreader::Status::InvalidArgument);
    EXPECT_EQ(bzreader::Read(bzreader::GreyView(), options).status, bzreader::Status::InvalidArgument);
}

TEST(ReadOptions, TheCApiRefusesThemWithItsOwnCode) {
    const bztest::GreyPicture picture = Symbol("through C");
    struct Case {
        int32_t effort;
        double budgetMs;
        int32_t status;
    };
    const Case cases[] = {
        {1, kNaN, BzrInvalidOption},  {1, kInf, BzrInvalidOption}, {1, -kInf, BzrInvalidOption},
        {1, -1e300, BzrInvalidOption}, {1, -1.0, BzrInvalidOption}, {-1, 0.0, BzrInvalidOption},
        {3, 0.0, BzrInvalidOption},   {2, kMax, BzrOk},            {0, 0.0, BzrOk},
        {1, 1e-3, BzrTimedOut},
    };
    for (const Case& c : cases) {
        BzrResult result;
        std::memset(&result, 0x5A, sizeof result);
        EXPECT_EQ(BzrRead(picture.pixels.data(), picture.width, picture.height, 0, c.effort, c.budgetMs,
                          &result),
                  c.status)
            << c.effort << " " << c.budgetMs;
        EXPECT_EQ(result.status, c.status);
        if (c.status == BzrOk) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(result.payload), result.payloadLength), "through C");
        } else {
            EXPECT_EQ(result.payload, nullptr);
            EXPECT_EQ(result.macroSegmentIndex, -1);
        }
        BzrFreeResult(&result);
    }
}

TEST(ReadOptions, TheDefaultBudgetIsASecondAndFiftyMillisecondsAMegapixel) {
    EXPECT_DOUBLE_EQ(bzreader::DefaultTimeBudgetMs(1000, 1000), 1050.0);
    EXPECT_DOUBLE_EQ(bzreader::DefaultTimeBudgetMs(5000, 5000), 2250.0);
    EXPECT_DOUBLE_EQ(bzreader::DefaultTimeBudgetMs(46341, 46340), 1000.0 + 50.0 * 46341.0 * 46340.0 / 1e6);
    EXPECT_DOUBLE_EQ(bzreader::DefaultTimeBudgetMs(0, 100), 1000.0);
    EXPECT_DOUBLE_EQ(bzreader::DefaultTimeBudgetMs(-3, -3), 1000.0);
}

}  // namespace
