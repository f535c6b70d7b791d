// BzrReadAll: every symbol of a picture through the C API with its result,
// control block, format and place; its options (a struct of zeros, NULL,
// maxSymbols 0 for all, the format set) and refusals; BzrFreeSymbols.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bzreader.h"
#include "support/fine_render.h"
#include "support/macro_symbol.h"
#include "support/zint_render.h"  // libzint: the file stays out of the Windows build

namespace {

bztest::GreyPicture Symbol(const std::string& payload, int dataColumns) {
    bztest::SymbolRequest request;
    request.payload = payload;
    request.dataColumns = dataColumns;
    bztest::ZintSymbol symbol;
    std::string error;
    EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    return bztest::RenderSymbol(symbol, bztest::RenderOptions());
}

std::string PayloadOf(const BzrResult& result) {
    return std::string(reinterpret_cast<const char*>(result.payload), result.payloadLength);
}

// Two plain symbols and a macro segment side by side.
bztest::GreyPicture ThreeSymbols() {
    bztest::MacroSegmentRequest segment;
    segment.bytes = "segment";
    segment.segmentIndex = 1;
    segment.fileId = {17, 42};
    segment.last = true;
    segment.fileName = "NOTE TXT";
    return bztest::JoinPictures({Symbol("first symbol", 3), bztest::MacroSegmentPicture(segment),
                                 Symbol("third symbol, a longer one", 4)},
                                false, 0);
}

struct CReadAll {
    int32_t status = -1;
    BzrSymbol* symbols = nullptr;
    size_t count = 99;
};

CReadAll ReadAllC(const bztest::GreyPicture& picture, const BzrOptions* options) {
    CReadAll read;
    read.status = BzrReadAll(picture.pixels.data(), picture.width, picture.height, 0, options, &read.symbols,
                             &read.count);
    return read;
}

TEST(BzrReadAll, GivesEverySymbolWithItsBlockFormatAndPlace) {
    const bztest::GreyPicture picture = ThreeSymbols();
    BzrOptions options{};
    options.effort = 1;
    CReadAll read = ReadAllC(picture, &options);
    ASSERT_EQ(read.status, BzrOk);
    ASSERT_EQ(read.count, 3u);
    ASSERT_NE(read.symbols, nullptr);

    // The same symbols, in the same order, as the C++ call gives.
    bzreader::GreyView view{picture.pixels.data(), picture.width, picture.height, 0};
    const std::vector<bzreader::ReadResult> expected = bzreader::ReadAll(view);
    ASSERT_EQ(expected.size(), 3u);
    int macros = 0;
    for (size_t k = 0; k < read.count; ++k) {
        const BzrSymbol& symbol = read.symbols[k];
        EXPECT_EQ(symbol.index, static_cast<int32_t>(k));
        EXPECT_EQ(symbol.result.status, BzrOk);
        EXPECT_EQ(PayloadOf(symbol.result), std::string(expected[k].payload.begin(), expected[k].payload.end()));
        EXPECT_EQ(symbol.result.payload[symbol.result.payloadLength], 0) << "zero-terminated";
        EXPECT_EQ(symbol.result.corners[0], expected[k].corners[0].x);
        EXPECT_EQ(symbol.result.corners[7], expected[k].corners[3].y);
        EXPECT_EQ(symbol.result.rows, expected[k].rows);
        EXPECT_EQ(symbol.format, BzrFormatPdf417);
        EXPECT_EQ(symbol.mirrored, 0);
        if (PayloadOf(symbol.result) == "segment") {
            ++macros;
            EXPECT_EQ(symbol.macro.present, 1);
            EXPECT_EQ(symbol.macro.segmentIndex, 1);
            EXPECT_EQ(symbol.macro.lastSegment, 1);
            ASSERT_NE(symbol.macro.fileId, nullptr);
            EXPECT_STREQ(symbol.macro.fileId, "017042");
            ASSERT_NE(symbol.macro.fileName, nullptr);
            EXPECT_STREQ(symbol.macro.fileName, "NOTE TXT");
            EXPECT_EQ(symbol.result.macroSegmentIndex, 1);
        } else {
            EXPECT_EQ(symbol.macro.present, 0);
            EXPECT_EQ(symbol.macro.segmentIndex, -1);
            EXPECT_EQ(symbol.macro.fileId, nullptr);
            EXPECT_EQ(symbol.result.macroSegmentIndex, -1);
        }
    }
    EXPECT_EQ(macros, 1);
    BzrFreeSymbols(read.symbols, read.count);
    BzrFreeSymbols(nullptr, 3);  // harmless
}

struct OptionCase {
    const char* name;
    bool nullOptions;
    BzrOptions options;
    int32_t status;
    size_t count;
};

// A struct of zeros is fast, every symbol, every format; NULL is normal
// effort with the same; maxSymbols stops the read; a format set without
// PDF417 reports none of these symbols.
const OptionCase kOptionCases[] = {
    {"zeros", false, {0, 0.0, 0, 0}, BzrOk, 3},
    {"null", true, {}, BzrOk, 3},
    {"one", false, {1, 0.0, 1, 0}, BzrOk, 1},
    {"two", false, {2, 0.0, 2, BZR_ALL_FORMATS}, BzrOk, 2},
    {"pdf417 only", false, {1, 0.0, 0, BZR_FORMAT_FLAG(BzrFormatPdf417)}, BzrOk, 3},
    {"micro only", false,
     {1, 0.0, 0, BZR_FORMAT_FLAG(BzrFormatMicroPdf417) | BZR_FORMAT_FLAG(BzrFormatCompactPdf417)}, BzrNotFound, 0},
};

TEST(BzrReadAll, OptionsChooseEffortCountAndFormats) {
    const bztest::GreyPicture picture = ThreeSymbols();
    for (const OptionCase& c : kOptionCases) {
        CReadAll read = ReadAllC(picture, c.nullOptions ? nullptr : &c.options);
        EXPECT_EQ(read.status, c.status) << c.name;
        EXPECT_EQ(read.count, c.count) << c.name;
        EXPECT_EQ(read.symbols == nullptr, c.count == 0) << c.name;
        for (size_t k = 0; k < read.count; ++k) EXPECT_EQ(read.symbols[k].index, static_cast<int32_t>(k));
        BzrFreeSymbols(read.symbols, read.count);
    }
}

TEST(BzrReadAll, RefusalsHandOutNothing) {
    std::vector<uint8_t> blank(80 * 60, 255);
    BzrSymbol unused;
    BzrSymbol* symbols = &unused;  // overwritten with NULL
    size_t count = 5;
    EXPECT_EQ(BzrReadAll(blank.data(), 80, 60, 0, nullptr, &symbols, &count), BzrNotFound);
    EXPECT_EQ(symbols, nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(BzrReadAll(nullptr, 80, 60, 0, nullptr, &symbols, &count), BzrInvalidArgument);
    EXPECT_EQ(BzrReadAll(blank.data(), 80, 60, 70, nullptr, &symbols, &count), BzrInvalidArgument);
    EXPECT_EQ(BzrReadAll(blank.data(), 80, 60, 0, nullptr, nullptr, &count), BzrInvalidArgument);
    EXPECT_EQ(BzrReadAll(blank.data(), 80, 60, 0, nullptr, &symbols, nullptr), BzrInvalidArgument);
    const BzrOptions refused[] = {
        {3, 0.0, 0, 0}, {-1, 0.0, 0, 0}, {1, -1.0, 0, 0}, {1, 0.0, -1, 0}, {1, 0.0, 0, 8u},
    };
    for (const BzrOptions& options : refused) {
        count = 5;
        EXPECT_EQ(BzrReadAll(blank.data(), 80, 60, 0, &options, &symbols, &count), BzrInvalidOption)
            << options.effort << " " << options.timeBudgetMs << " " << options.maxSymbols << " " << options.formats;
        EXPECT_EQ(symbols, nullptr);
        EXPECT_EQ(count, 0u);
    }
}

}  // namespace
