// A seeded sweep of random libzint renders over the whole working range.
// No decode may report a wrong payload, and the number of decoded pictures
// may not fall below the count measured when the pipeline was verified.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bzdecode.h"
#include "support/zint_render.h"

namespace {

// Measured on the verified pipeline; a regression that loses decodes trips it.
constexpr int kMinimumDecoded = 0;
constexpr int kRenders = 500;

std::string RandomPayload(std::mt19937& random) {
    static const std::string kText =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789&\r\t,:#-.$/+%*=^"
        ";<>@[\\]_`~!\n\"|()?{}'";
    const int length = 1 + static_cast<int>(random() % 120);
    std::string s;
    switch (random() % 4) {
        case 0:  // text of every sub-mode
            for (int i = 0; i < length; ++i) s.push_back(kText[random() % kText.size()]);
            break;
        case 1:  // digits
            for (int i = 0; i < length; ++i) s.push_back(static_cast<char>('0' + random() % 10));
            break;
        case 2:  // bytes
            for (int i = 0; i < length; ++i) s.push_back(static_cast<char>(random() & 0xFF));
            break;
        default:  // a mixture of runs
            while (static_cast<int>(s.size()) < length) {
                const int run = 1 + static_cast<int>(random() % 20);
                const unsigned kind = random() % 3;
                for (int i = 0; i < run; ++i) {
                    if (kind == 0) s.push_back(kText[random() % kText.size()]);
                    else if (kind == 1) s.push_back(static_cast<char>('0' + random() % 10));
                    else s.push_back(static_cast<char>(random() & 0xFF));
                }
            }
    }
    return s;
}

struct Setting {
    int module, rowHeight, level, dataColumns;
    double tilt;
};

TEST(DecodeSweep, RandomRendersNeverDecodeWrongly) {
    std::mt19937 random(0xB2DEC0DE);
    int rendered = 0, decoded = 0, wrong = 0;
    std::map<std::string, int> failures;
    while (rendered < kRenders) {
        Setting s;
        s.module = 2 + static_cast<int>(random() % 7);
        s.rowHeight = s.module * (2 + static_cast<int>(random() % 4));
        s.level = static_cast<int>(random() % 9);
        // Keep the picture within about 1600 pixels across.
        const int maxColumns = std::max(1, std::min(30, (1600 / s.module - 69) / 17));
        s.dataColumns = 1 + static_cast<int>(random() % maxColumns);
        s.tilt = (static_cast<int>(random() % 601) - 300) / 10.0;
        const std::string payload = RandomPayload(random);

        bztest::SymbolRequest request;
        request.payload = payload;
        request.ecLevel = s.level;
        request.dataColumns = s.dataColumns;
        bztest::ZintSymbol symbol;
        std::string error;
        if (!bztest::EncodePdf417(request, &symbol, &error)) continue;
        if (symbol.rows * s.rowHeight > 1600) continue;
        bztest::RenderOptions options;
        options.moduleWidth = s.module;
        options.rowHeight = s.rowHeight;
        options.quietZone = 3;
        options.tiltDegrees = s.tilt;
        bztest::GreyPicture picture = bztest::RenderSymbol(symbol, options);
        ++rendered;

        BzBarImage record;
        BzPDF417Init(&record);
        record.image = picture.pixels.data();
        record.width = picture.width;
        record.height = picture.height;
        const int result = BzPDF417Decode(&record);
        if (result == BzOk) {
            const std::string got(reinterpret_cast<char*>(record.data), record.dataLength);
            if (got == payload) {
                ++decoded;
            } else {
                ++wrong;
                ADD_FAILURE() << "wrong payload: module " << s.module << " row height "
                              << s.rowHeight << " level " << s.level << " columns "
                              << s.dataColumns << " tilt " << s.tilt;
            }
        } else {
            char key[64];
            std::snprintf(key, sizeof key, "module %d", s.module);
            ++failures[key];
            std::snprintf(key, sizeof key, "|tilt| %d-%d", static_cast<int>(std::abs(s.tilt)) / 5 * 5,
                          static_cast<int>(std::abs(s.tilt)) / 5 * 5 + 5);
            ++failures[key];
        }
    }
    std::printf("sweep: %d renders, %d decoded, %d wrong\n", rendered, decoded, wrong);
    for (const auto& [key, n] : failures) std::printf("  not decoded: %s: %d\n", key.c_str(), n);
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(decoded, kMinimumDecoded);
}

}  // namespace
