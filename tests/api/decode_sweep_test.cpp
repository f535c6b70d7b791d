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
#include "ecc/reed_solomon.h"
#include "geometry/border_search.h"
#include "geometry/rotation.h"
#include "geometry/skew_estimate.h"
#include "sampling/error_correction_level.h"
#include "sampling/pattern_measurement.h"
#include "sampling/patterns_to_codewords.h"
#include "sampling/position_search.h"
#include "sampling/segmentation.h"
#include "support/zint_render.h"

namespace {

// Measured on the verified pipeline; a regression that loses decodes trips it.
constexpr int kMinimumDecoded = 319;
// Counts rendered pictures, not attempts. The minimum of decodes belongs to exactly this set:
// changing this number, the seed, or the order or number of random draws yields other pictures,
// and the minimum must then be measured again.
constexpr int kRenders = 500;

// Draws from the sweep's own generator, so a change in how many values it takes shifts the
// settings of all later renders.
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
            // Zero bytes can occur, so the payload must be handled by its length and not as a C
            // string.
            for (int i = 0; i < length; ++i) s.push_back(static_cast<char>(random() & 0xFF));
            break;
        default:  // a mixture of runs
            // The length is tested between runs only, so a mixture can overshoot it: with 119
            // characters of 120 present, a last run of 20 gives 139.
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

// Which stage a failed decode stopped in, found by running the stages
// again one by one on a copy of the picture.
std::string FailedStage(const bztest::GreyPicture& picture) {
    // A copy, because the rotation below writes its result over its own source.
    std::vector<uint8_t> image = picture.pixels;
    const int32_t w = picture.width, h = picture.height;
    // One entry for each picture column.
    std::vector<int32_t> profile(w);
    bz::TopEdgeProfile(bz::GreyView{image.data(), w, h}, profile.data());
    double angle = 0.0;
    if (bz::EstimateSkew(profile.data(), w, h, &angle) < 0) return "skew vote without memory";
    // An estimate of 90 degrees means no rotation, hence the subtraction. From here on the image
    // holds the rotated picture, and the borders, positions and patterns are all taken from it.
    bz::RotateImage(bz::GreyView{image.data(), w, h}, image.data(), (angle - 90.0) * bz::kDegreeToRadian,
                    w * 0.5, h * 0.5);
    const int32_t left = bz::FindLeftBorder(bz::GreyView{image.data(), w, h});
    const int32_t top = bz::FindTopBorder(bz::GreyView{image.data(), w, h});
    const int32_t right = bz::FindRightBorder(bz::GreyView{image.data(), w, h});
    const int32_t bottom = bz::FindBottomBorder(bz::GreyView{image.data(), w, h});
    bz::SymbolLayout layout{};
    if (bz::SegmentSymbol(bz::GreyView{image.data(), w, h}, bz::Borders{left, top, right, bottom}, &layout) != bz::Status::Ok) {
        // The layout starts zeroed, so a count that is still not positive shows which of the two
        // was not found.
        if (layout.rows <= 0 && layout.columns <= 0) return "segmentation: rows and columns";
        return layout.rows <= 0 ? "segmentation: rows" : "segmentation: columns";
    }
    std::vector<int32_t> matrix(bz::kWorkArrayCapacity), columns(200), rows(200);
    bz::FindColumnPositions(bz::GreyView{image.data(), w, h}, bz::Borders{left, top, 0, 0}, &layout, columns.data());
    bz::FindRowPositions(bz::GreyView{image.data(), w, h}, bz::Borders{left, top, 0, 0}, &layout, rows.data());
    if (bz::MeasurePatterns(bz::GreyImage{image.data(), w, h}, rows.data(), columns.data(), &layout, matrix.data()) != bz::Status::Ok)
        return "measurement";
    std::vector<uint32_t> codewords(bz::kWorkArrayCapacity), corrected(bz::kWorkArrayCapacity);
    int32_t count = 0;
    bz::PatternsToCodewords(&layout, matrix.data(), codewords.data(), &count);
    // This must precede the next two checks, which use layout.ecCount.
    if (bz::ReadErrorCorrectionLevel(&layout, matrix.data()) != bz::Status::Ok) return "level vote";
    // At least one codeword must remain besides the check codewords: with an ecCount of 8, a count
    // of 8 stops here and 9 goes on.
    if (count < layout.ecCount + 1) return "sequence shorter than its error correction";
    if (bz::CorrectCodewords(codewords.data(), count, layout.ecCount, corrected.data()) != bz::Status::Ok)
        return "error correction (too many misread patterns)";
    // Reached by elimination: the stages above passed, and the payload decoding itself is not run
    // again here.
    return "length descriptor";
}

// One draw of the sweep; module and rowHeight are in pixels, tilt is in degrees.
struct Setting {
    int module, rowHeight, level, dataColumns, quietZone;
    double tilt;
};

TEST(DecodeSweep, RandomRendersNeverDecodeWrongly) {
    std::mt19937 random(0xB2DEC0DE);
    int rendered = 0, decoded = 0, wrong = 0;
    // Each picture not decoded is counted under three keys, its module width, its tilt band and
    // its stage, so the counts add up to three times the failures.
    std::map<std::string, int> failures;
    // A draw that is skipped below does not count, so the loop goes on until the full number has
    // been rendered.
    while (rendered < kRenders) {
        Setting s;
        s.module = 2 + static_cast<int>(random() % 7);
        s.rowHeight = s.module * (2 + static_cast<int>(random() % 4));
        s.level = static_cast<int>(random() % 9);
        // Keep the picture within about 1600 pixels across.
        const int maxColumns = std::max(1, std::min(30, (1600 / s.module - 69) / 17));
        // A row is 17 modules per data column plus 69 for the start and stop patterns and the row
        // indicators. At 8 pixels a module, 200 - 69 = 131 leaves 7 columns, or 188 modules and
        // 1504 pixels; at 2 pixels the formula gives 43 and the cap of 30 applies.
        s.dataColumns = 1 + static_cast<int>(random() % maxColumns);
        // From -30.0 to +30.0 degrees in steps of a tenth.
        s.tilt = (static_cast<int>(random() % 601) - 300) / 10.0;
        s.quietZone = 2 + static_cast<int>(random() % 9);
        const std::string payload = RandomPayload(random);

        bztest::SymbolRequest request;
        request.payload = payload;
        request.ecLevel = s.level;
        request.dataColumns = s.dataColumns;
        bztest::ZintSymbol symbol;
        std::string error;
        // Settings are drawn without regard to capacity, so a payload may not fit its level and
        // columns; such a request is replaced by a new draw.
        if (!bztest::EncodePdf417(request, &symbol, &error)) continue;
        // The height can be tested only now, because the request leaves the number of rows to the
        // encoder. At a row height of 40, 40 rows pass and 41 are skipped.
        if (symbol.rows * s.rowHeight > 1600) continue;
        bztest::RenderOptions options;
        options.moduleWidth = s.module;
        options.rowHeight = s.rowHeight;
        options.quietZone = s.quietZone;
        options.tiltDegrees = s.tilt;
        bztest::GreyPicture picture = bztest::RenderSymbol(symbol, options);
        ++rendered;

        BzBarImage record;
        BzPDF417Init(&record);
        // The record borrows the picture's pixels, which stay owned by the vector, so there is no
        // call to free them.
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
                // This failure does not end the test, so one run reports every wrong payload
                // together with its settings.
                ADD_FAILURE() << "wrong payload: module " << s.module << " row height "
                              << s.rowHeight << " level " << s.level << " columns "
                              << s.dataColumns << " tilt " << s.tilt;
            }
        } else {
            char key[96];
            std::snprintf(key, sizeof key, "module %d", s.module);
            ++failures[key];
            // The fraction is cut off before the division: a tilt of -14.5 gives 14, then band 10,
            // printed as -10 to -20. Exactly 30 degrees falls into a band of its own, 30 to 40.
            const int band = static_cast<int>(std::abs(s.tilt)) / 10 * 10;
            std::snprintf(key, sizeof key, "tilt %s%d to %s%d", s.tilt < 0 ? "-" : "+", band,
                          s.tilt < 0 ? "-" : "+", band + 10);
            ++failures[key];
            // The stages are run again on the same pixels after the decode, so the answer fits the
            // failure only as long as BzPDF417Decode leaves the picture unchanged.
            ++failures["stage: " + FailedStage(picture)];
        }
    }
    std::printf("sweep: %d renders, %d decoded, %d wrong\n", rendered, decoded, wrong);
    for (const auto& [key, n] : failures) std::printf("  not decoded: %s: %d\n", key.c_str(), n);
    EXPECT_EQ(wrong, 0);
    // Both totals are checked after the table is printed, so a failing run still shows where
    // decodes were lost.
    EXPECT_GE(decoded, kMinimumDecoded);
}

}  // namespace
