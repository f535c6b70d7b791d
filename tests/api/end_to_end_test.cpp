// Whole decodes through the public functions, on pictures of symbols that
// libzint encoded, written as BMP files and loaded by the library.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bzdecode.h"
#include "support/zint_render.h"

namespace {

// The payload stays the first member so that a case can be written as {text} and take the defaults
// for the rest.
struct Render {
    std::string payload;
    int level = 2;
    int dataColumns = 4;
    // Zero leaves the number to the encoder; a positive number is a minimum that the encoder may
    // raise.
    int rows = 0;
    int moduleWidth = 3;
    int rowHeight = 0;  // 0: three module widths
    double tilt = 0.0;
    int bits = 8;
    int quietZone = 4;
};

// The process id keeps test processes running side by side apart, and the serial number keeps the
// files of one process apart.
std::string TempPath() {
    static int serial = 0;
    return testing::TempDir() + "bz_e2e_" + std::to_string(getpid()) + "_" +
           std::to_string(serial++) + ".bmp";
}

// Returns false when the encoder refuses the request, leaving the picture as it was. The symbol is
// handed back too, so that a test can check the number of rows it really got.
bool RenderPicture(const Render& r, bztest::ZintSymbol* symbol, bztest::GreyPicture* picture) {
    bztest::SymbolRequest request;
    request.payload = r.payload;
    request.ecLevel = r.level;
    request.dataColumns = r.dataColumns;
    request.rows = r.rows;
    std::string error;
    if (!bztest::EncodePdf417(request, symbol, &error)) return false;
    bztest::RenderOptions options;
    options.moduleWidth = r.moduleWidth;
    options.rowHeight = r.rowHeight > 0 ? r.rowHeight : 3 * r.moduleWidth;
    options.quietZone = r.quietZone;
    options.tiltDegrees = r.tilt;
    *picture = bztest::RenderSymbol(*symbol, options);
    return true;
}

// Writes the picture as a BMP, loads it with the library and decodes it.
int DecodeThroughFile(const bztest::GreyPicture& picture, int bits, std::string* payload) {
    const std::string path = TempPath();
    EXPECT_TRUE(bztest::WriteBmp(picture, bits, path));
    BzBarImage record;
    BzPDF417Init(&record);
    int result = BzLoadBmpfile(path.c_str(), &record);
    // The file is removed before the result is checked, so a failed load leaves nothing behind;
    // the pixels are in the record by now.
    std::remove(path.c_str());
    EXPECT_EQ(result, BzOk);
    // The value -1 is neither BzOk nor BzNotDecoded, so the caller's own comparison fails as well
    // and a failed load cannot pass for a missing symbol.
    if (result != BzOk) return -1;
    result = BzPDF417Decode(&record);
    if (result == BzOk) payload->assign(reinterpret_cast<char*>(record.data), record.dataLength);
    // The loader supplied these pixels, so they are released through the library, unlike those of
    // a record that borrows a vector.
    BzPDF417MemoryFree(&record);
    return result;
}

// Gives the requested values, not the rendered ones: a 0 for rows or row height stands for the
// default.
std::string Describe(const Render& r) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "level %d columns %d rows %d module %d row height %d tilt %.1f bits %d", r.level,
                  r.dataColumns, r.rows, r.moduleWidth, r.rowHeight, r.tilt, r.bits);
    return text;
}

// The factor 37 is odd, so no value repeats within 256 bytes. Seed 1 starts 11, 48, 85.
std::string Bytes(int n, int seed) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 37 + seed * 11) & 0xFF));
    return s;
}

// The steps of 3 alone would repeat after ten digits; i / 7 shifts the pattern every seven. It
// starts 0369258 and goes on with 2 where the plain steps would give 1.
std::string Digits(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s.push_back(static_cast<char>('0' + (i * 3 + i / 7) % 10));
    return s;
}

TEST(EndToEnd, TableOfSymbolsDecodesExactly) {
    const std::string text = "PDF417 end to end: Hello, World! (a-z) 12:30 #7";
    std::vector<Render> cases;
    auto add = [&](Render r) { cases.push_back(r); };
    // Each mode.
    add({text});
    add({"lowercase words only, and a comma, in a longer run of text"});
    add({Digits(60)});
    add({Bytes(40, 1)});
    // Text, digits and bytes in one payload make the decoder change modes inside a symbol.
    add({text + Digits(20) + Bytes(9, 2)});
    // Error-correction levels 0 to 8.
    for (int level = 0; level <= 8; ++level) {
        Render r{text};
        r.level = level;
        // Level 8 takes 512 check codewords. Six columns of at most 90 rows hold 540, which would
        // leave 28 for everything else; twelve columns give ample room.
        r.dataColumns = level >= 7 ? 12 : 6;
        add(r);
    }
    // 1 to 30 data columns.
    for (int columns : {1, 2, 3, 5, 8, 12, 17, 23, 30}) {
        // The payload grows with the width, from 2 digits at one column to 60 at thirty.
        Render r{"Columns " + Digits(columns * 2)};
        r.dataColumns = columns;
        r.rows = 10;  // short payloads would otherwise get 3 rows, which never segment
        // Thirty columns are 17 x 34 + 1 = 579 modules, or 1158 pixels at width 2 and 1737 at
        // width 3.
        r.moduleWidth = columns > 20 ? 2 : 3;
        add(r);
    }
    // 4 to 90 rows.
    for (int rows : {4, 10, 30, 60, 90}) {
        // The text is this short to fit the smallest case: 4 rows of 3 columns hold 12 codewords,
        // of which level 2 takes 8, leaving 4 for the length descriptor and the text.
        Render r{"Rows"};
        r.rows = rows;
        r.dataColumns = 3;
        r.moduleWidth = 2;
        r.rowHeight = 6;
        add(r);
    }
    // Module widths of 3 to 8 pixels.
    for (int module = 3; module <= 8; ++module) {
        Render r{text};
        r.moduleWidth = module;
        add(r);
    }
    // Tilts within +-25 degrees.
    for (double tilt : {-25.0, -14.0, -6.5, -1.0, 1.0, 4.0, 11.0, 19.5, 25.0}) {
        Render r{text};
        r.tilt = tilt;
        r.moduleWidth = 4;
        r.rowHeight = 14;
        // The vote counts only lines at a non-negative distance from the
        // picture's corner: a top edge that descends to the right must
        // meet the left side of the picture at or below row 0.
        r.quietZone = 12;
        add(r);
    }
    // 1, 4 and 8 bits per pixel.
    for (int bits : {1, 4, 8}) {
        Render r{text};
        r.bits = bits;
        // The two lower depths are tried on a tilted picture, 8 bits on an upright one.
        r.tilt = bits == 8 ? 0.0 : 7.0;
        r.quietZone = 8;
        r.moduleWidth = 4;
        r.rowHeight = 12;
        add(r);
    }

    for (const Render& r : cases) {
        SCOPED_TRACE(Describe(r));
        bztest::ZintSymbol symbol;
        bztest::GreyPicture picture;
        // A case that cannot be rendered ends the whole table, while a wrong decode below is
        // recorded and the loop goes on.
        ASSERT_TRUE(RenderPicture(r, &symbol, &picture));
        // libzint raises the rows when the request cannot hold the data.
        if (r.rows > 0) {
            EXPECT_GE(symbol.rows, r.rows);
        }
        // Fresh for each case, so a failed decode is compared as an empty string and not as the
        // payload of the case before.
        std::string payload;
        EXPECT_EQ(DecodeThroughFile(picture, r.bits, &payload), BzOk);
        EXPECT_EQ(payload, r.payload);
    }
}

TEST(EndToEnd, PicturesWithoutAReadableSymbolAreNotDecoded) {
    std::vector<std::pair<std::string, bztest::GreyPicture>> pictures;
    bztest::GreyPicture blank;
    blank.width = 320;
    blank.height = 240;
    blank.pixels.assign(320 * 240, 255);
    pictures.push_back({"blank", blank});

    bztest::GreyPicture noise = blank;
    std::mt19937 random(417);
    for (uint8_t& p : noise.pixels) p = static_cast<uint8_t>(random() & 0xFF);
    pictures.push_back({"noise", noise});

    bztest::ZintSymbol symbol;
    bztest::GreyPicture picture;
    Render threeRows{"3 rows"};
    threeRows.rows = 3;
    threeRows.dataColumns = 6;
    ASSERT_TRUE(RenderPicture(threeRows, &symbol, &picture));
    // The encoder may raise the rows, and a taller symbol could be readable; this makes sure the
    // picture is the one meant.
    ASSERT_EQ(symbol.rows, 3);
    pictures.push_back({"three rows never segment", picture});

    Render tilted{"Tilted by forty degrees"};
    // Well beyond the 25 degrees up to which the table above expects a decode.
    tilted.tilt = 40.0;
    tilted.moduleWidth = 4;
    ASSERT_TRUE(RenderPicture(tilted, &symbol, &picture));
    pictures.push_back({"tilt of 40 degrees", picture});

    Render cut{"The right third is cut off by the edge"};
    cut.dataColumns = 6;
    ASSERT_TRUE(RenderPicture(cut, &symbol, &picture));
    bztest::GreyPicture cropped;
    // Multiplying before dividing keeps the rounding below one pixel: a width of 500 gives 333.
    // The cut takes the stop pattern and the codewords next to it.
    cropped.width = picture.width * 2 / 3;
    cropped.height = picture.height;
    // Copied row by row, because the source rows are picture.width apart and the cropped ones must
    // follow each other directly.
    for (int y = 0; y < picture.height; ++y)
        cropped.pixels.insert(cropped.pixels.end(), picture.pixels.begin() + y * picture.width,
                              picture.pixels.begin() + y * picture.width + cropped.width);
    pictures.push_back({"right third cut off", cropped});

    for (const auto& [name, p] : pictures) {
        SCOPED_TRACE(name);
        std::string payload;
        // Eight bits keep the grey values of the noise, which a 1-bit file could not hold.
        EXPECT_EQ(DecodeThroughFile(p, 8, &payload), BzNotDecoded);
    }
}

}  // namespace
