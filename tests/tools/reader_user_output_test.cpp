// What the reader's users see beyond the payload: --text lines and the
// escaping of payloads and file names, WebP input and the refusals that
// name a format, --annotate's picture, --effort, and the summary line of a
// batch.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "annotate.h"
#include "bzdecode.h"
#include "escaped_text.h"
#include "output_format.h"
#include "picture_input.h"
#include "result_codes.h"

#ifndef _WIN32
#include "picture_writers.h"
#include "reader_run.h"
#include "reader_symbols.h"
#include "reader_test_files.h"
#endif

namespace {

// Checks the reader's output at two levels. The first tests hand in-memory outcomes, bytes and
// corners straight to the bzcli functions and compare the returned text, result code or pixels.
// The WebP decoding and annotation tests are left out on Windows, and the tests that start the
// program also need BZDECODE_READER_PATH. Those share a fixture that draws a payload as a symbol
// and writes it into a scratch directory; the test then runs the reader on the path and compares
// exit status, standard output and standard error. Input files have to be written before the run,
// and an annotated picture can be read back only after it.
TEST(ReaderEscapedText, EscapesWhatIsNotPrintableTextAndNothingElse) {
    struct Case {
        // The same bytes have two expected forms, because payload text and file names follow
        // different rules for the backslash.
        std::string bytes, text, fileName;
    };
    // The backslash row is the one where the two columns differ: text doubles it, so an escape
    // can't be confused with payload characters, while a file name keeps it as it is. The NUL row
    // passes a length of 5, since the literal would otherwise end at the NUL. The literals are
    // split before "e" because a hex escape takes in every hex digit that follows it.
    const std::vector<Case> cases = {
        {"plain ASCII", "plain ASCII", "plain ASCII"},
        {"a\nb\rc\td", "a\\nb\\rc\\td", "a\\nb\\rc\\td"},
        {"back\\slash", "back\\\\slash", "back\\slash"},
        {std::string("nul\0!", 5), "nul\\x00!", "nul\\x00!"},
        {"\x1b[31m\x7f", "\\x1b[31m\\x7f", "\\x1b[31m\\x7f"},
        {"Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80", "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80",
         "Gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x98\x80"},
        // A stray continuation byte, a lone lead byte at the end, an overlong
        // form and a surrogate are not UTF-8.
        {"\x80x\xc3", "\\x80x\\xc3", "\\x80x\\xc3"},
        {"\xc0\xaf", "\\xc0\\xaf", "\\xc0\\xaf"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80", "\\xed\\xa0\\x80"},
        // U+0085 and U+009F are control characters in UTF-8 too; U+00A0 is not.
        {"\xc2\x85\xc2\x9f\xc2\xa0", "\\xc2\\x85\\xc2\\x9f\xc2\xa0", "\\xc2\\x85\\xc2\\x9f\xc2\xa0"},
        {"", "", ""},
    };
    // The expected string is also the failure message; being escaped already, it shows control
    // bytes readably in the test log.
    for (const Case& c : cases) {
        EXPECT_EQ(bzcli::EscapedText(c.bytes), c.text) << c.text;
        EXPECT_EQ(bzcli::EscapedFileName(c.bytes), c.fileName) << c.fileName;
    }
}

// Builds a successfully read symbol without any picture. Only status and payload are set, so it
// suits the line formatters and not code that needs corners.
bzreader::ReadResult SymbolOf(const std::string& payload) {
    bzreader::ReadResult symbol;
    symbol.status = bzreader::Status::Ok;
    symbol.payload.assign(payload.begin(), payload.end());
    return symbol;
}

TEST(ReaderTextLine, OneLinePerEntryWithFailuresInBrackets) {
    bzcli::FileOutcome read;
    read.file = "dir/a\nb.png";
    read.result = BzOk;
    // Two symbols in one file, so that the index argument has something to choose between; the
    // second payload imitates the bracketed form of a failure.
    read.symbols = {SymbolOf("line one\nline two"), SymbolOf("[BzNotDecoded]")};
    EXPECT_EQ(bzcli::TextLine(read, 0, false), "dir/a\\nb.png: line one\\nline two");
    // With the last argument true the symbol's index follows the name, giving ":0" here and ":1"
    // for the second symbol.
    EXPECT_EQ(bzcli::TextLine(read, 0, true), "dir/a\\nb.png:0: line one\\nline two");
    // A payload that looks like a failure's name is told apart from one.
    EXPECT_EQ(bzcli::TextLine(read, 1, true), "dir/a\\nb.png:1: \\x5bBzNotDecoded]");

    // A failed outcome has no symbols, so its line carries no index even when one is asked for,
    // and the result's name stands in brackets where the payload would be.
    bzcli::FileOutcome failed;
    failed.file = "c.png";
    failed.result = BzNotDecoded;
    EXPECT_EQ(bzcli::TextLine(failed), "c.png: [BzNotDecoded]");
    EXPECT_EQ(bzcli::TextLine(failed, 0, true), "c.png: [BzNotDecoded]");
    failed.result = bzcli::kTimedOut;
    EXPECT_EQ(bzcli::TextLine(failed), "c.png: [BzTimedOut]");

    // A result of BzOk with no symbols takes its text from decoderPayload. The two bytes come out
    // as six characters: the backslash doubled, then 0x01 as a four-character escape.
    bzcli::FileOutcome decoder;
    decoder.file = "d.bmp";
    decoder.result = BzOk;
    decoder.decoderPayload = {'\\', 0x01};
    EXPECT_EQ(bzcli::TextLine(decoder), "d.bmp: \\\\\\x01");
}

TEST(ReaderHexLine, AFileNameCannotBreakTheLine) {
    bzcli::FileOutcome outcome;
    // One name carries both dangers: a line feed, which would split the record in two, and 0xff,
    // which can't occur in UTF-8.
    outcome.file = "two\nlines\xff.png";
    outcome.result = BzNotDecoded;
    EXPECT_EQ(bzcli::HexLine(outcome), "two\\nlines\\xff.png: 0 BzNotDecoded");
}

TEST(ReaderJsonLine, FileHexOnlyForNamesThatAreNotUtf8) {
    bzcli::FileOutcome outcome;
    outcome.result = BzNotDecoded;
    // Bytes c3 a9 are valid UTF-8, so the name can be given in JSON without loss and no fileHex is
    // expected.
    outcome.file = "caf\xc3\xa9.png";  // a real e-acute
    EXPECT_EQ(bzcli::JsonLine(outcome).find("fileHex"), std::string::npos);
    outcome.file = "caf\xe9.png";  // Latin-1's e-acute byte
    const std::string line = bzcli::JsonLine(outcome);
    // The lone e9 byte appears in "file" as the code point of the same value, which alone would
    // look like a real e-acute. fileHex keeps the exact bytes: 63 61 66 is "caf", e9 the odd byte,
    // and 2e 70 6e 67 is ".png".
    EXPECT_NE(line.find("{\"file\":\"caf\\u00e9.png\",\"fileHex\":\"636166e92e706e67\","), std::string::npos) << line;
}

TEST(ReaderWebpAndUnreadFormats, RefusalsNameTheFormatsNoBuildReads) {
    struct Case {
        std::string head;
        const char* name;
    };
    // Rows built with std::string and a length keep the NUL bytes inside their signatures. In the
    // first two, the literal is split before "ftyp" because f is a hex digit and would be taken
    // into the escape ahead of it.
    const std::vector<Case> cases = {
        {std::string("\0\0\0\x18" "ftypheic\0\0\0\0", 16), "HEIF or AVIF"},
        {std::string("\0\0\0\x1c" "ftypavif\0\0\0\0", 16), "HEIF or AVIF"},
        {std::string("\0\0\0\x0cjP  \r\n\x87\n", 12), "JPEG 2000"},
        {std::string("\xff\x4f\xff\x51\0\0\0\0", 8), "JPEG 2000"},
        {std::string("\xff\x0a\0\0\0\0\0\0", 8), "JPEG XL"},
        {"%PDF-1.7\n%...", "PDF"},
        {"8BPS\0\1\0\0\0\0", "Photoshop (PSD)"},
    };
    for (const Case& c : cases) {
        bzcli::GreyImage image;
        std::string detail;
        EXPECT_EQ(bzcli::DecodePictureBytes(reinterpret_cast<const uint8_t*>(c.head.data()), c.head.size(), &image,
                                            &detail),
                  BzErrBadHeader)
            << c.name;
        // rfind with position 0 can match only at the start, so this is a prefix test: the message
        // has to open with the format's name, while the advice checked next may stand anywhere
        // after it.
        EXPECT_EQ(detail.rfind(std::string("a ") + c.name + " file, which bzdecode does not read", 0), 0u) << detail;
        EXPECT_NE(detail.find("convert it to PNG or BMP"), std::string::npos) << detail;
    }
    // Text stays "not a picture this reader knows".
    bzcli::GreyImage image;
    std::string detail;
    const std::string text = "hello, world\n";
    EXPECT_EQ(bzcli::DecodePictureBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), &image, &detail),
              BzErrBadHeader);
    EXPECT_EQ(detail.rfind("not a picture this reader knows", 0), 0u) << detail;
}

#ifndef _WIN32

TEST(ReaderWebpAndUnreadFormats, WebpLosslessGivesTheGreyOfEveryPixelAndAlphaOverWhite) {
    for (int channels : {3, 4}) {
        // Both sides of the comparison come from the same samples. Lossless encoding is what
        // allows exact equality below; a lossy file would shift some levels.
        const readertest::Samples samples = readertest::Pattern(37, 23, channels);
        const std::string file = readertest::EncodeWebp(samples, true);
        ASSERT_FALSE(file.empty());
        bzcli::GreyImage image;
        std::string detail;
        ASSERT_EQ(bzcli::DecodePictureBytes(reinterpret_cast<const uint8_t*>(file.data()), file.size(), &image,
                                            &detail),
                  BzOk)
            << detail;
        EXPECT_EQ(image.width, 37);
        EXPECT_EQ(image.height, 23);
        EXPECT_EQ(image.pixels, readertest::ExpectedGrey(samples)) << channels << " channels";
    }
}

TEST(ReaderWebpAndUnreadFormats, WebpCutShortOrDamagedIsRefused) {
    const std::string file = readertest::EncodeWebp(readertest::Pattern(64, 64, 3), false, 80.0f);
    // Makes sure the file is long enough for both kinds of harm: half of it is still more than a
    // bare header, and there are bytes past position 40 to overwrite.
    ASSERT_GT(file.size(), 100u);
    bzcli::GreyImage image;
    std::string detail;
    const std::string cut = file.substr(0, file.size() / 2);
    EXPECT_EQ(bzcli::DecodePictureBytes(reinterpret_cast<const uint8_t*>(cut.data()), cut.size(), &image, &detail),
              BzErrFileRead)
        << detail;
    // A refused file must not leave a half-filled picture behind for the caller to use.
    EXPECT_TRUE(image.pixels.empty());
    std::string damaged = file;
    // The first 40 bytes stay intact, so the data still announces itself as WebP and the failure
    // has to come from what follows. Which of the two codes results depends on where decoding
    // stops, so either is accepted.
    for (size_t i = 40; i < damaged.size(); ++i) damaged[i] = static_cast<char>(0xA5);
    const int result =
        bzcli::DecodePictureBytes(reinterpret_cast<const uint8_t*>(damaged.data()), damaged.size(), &image, &detail);
    EXPECT_TRUE(result == BzErrBadHeader || result == BzErrFileRead) << result;
    EXPECT_NE(detail.find("WebP"), std::string::npos) << detail;
}

TEST(ReaderAnnotate, OutlineColourOnEveryCornerEvenWhereLabelsOverlap) {
    const std::vector<uint8_t> grey(60 * 40, 200);
    bzreader::ReadResult a, b;
    // Fractional corners exercise the rounding: (5.2, 4.6) lands on pixel (5, 5), and (52.0, 35.5)
    // on (52, 36), as lround takes halves away from zero.
    const double cornersA[4][2] = {{5.2, 4.6}, {54.4, 6.1}, {52.0, 35.5}, {6.0, 33.0}};
    for (int k = 0; k < 4; ++k) a.corners[k] = {cornersA[k][0], cornersA[k][1]};
    // A second outline whose corners sit where the first one's numbers go,
    // and one far outside the picture.
    const double cornersB[4][2] = {{1.0, 1.0}, {58.6, 1.2}, {1e7, -1e7}, {0.4, 38.6}};
    for (int k = 0; k < 4; ++k) b.corners[k] = {cornersB[k][0], cornersB[k][1]};
    bzcli::RgbPicture picture;
    // The arguments after the pixels are width, height and row stride, the last equal to the width
    // because the rows are packed. Both symbols go in one call, so marks of one can fall on
    // corners of the other.
    ASSERT_TRUE(bzcli::AnnotatePicture(grey.data(), 60, 40, 60, {a, b}, &picture));
    ASSERT_EQ(picture.pixels.size(), 3u * 60 * 40);
    for (const bzreader::ReadResult* symbol : {&a, &b}) {
        for (const bzreader::Point& corner : symbol->corners) {
            const long x = std::lround(corner.x), y = std::lround(corner.y);
            // Skips the corner at (1e7, -1e7), which has no pixel to look at; for that one the
            // test asks only that drawing gets through.
            if (x < 0 || y < 0 || x >= 60 || y >= 40) continue;
            // Three bytes a pixel, rows packed: corner (5, 5) starts at 3 * (5 * 60 + 5) = 915.
            const uint8_t* p = &picture.pixels[3 * (static_cast<size_t>(y) * 60 + static_cast<size_t>(x))];
            EXPECT_EQ(std::vector<uint8_t>(p, p + 3),
                      std::vector<uint8_t>(bzcli::kOutlineColour, bzcli::kOutlineColour + 3))
                << x << "," << y;
        }
    }
    // Away from every mark the picture is its grey.
    EXPECT_EQ(picture.pixels[3 * (31 * 60 + 40)], 200);
}

#if defined(BZDECODE_READER_PATH)

class ReaderUserCli : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so every test gets its own directory
    // and names such as in.pgm can't clash.
    readertest::ScratchDirectory dir;

    std::string WriteSymbol(const std::string& name, const std::string& payload) {
        const bztest::GreyPicture picture = readertest::SymbolPicture(payload);
        const std::string path = dir.File(name);
        // EXPECT rather than ASSERT, because ASSERT returns without a value and so can't be used
        // in a function that returns the path.
        EXPECT_TRUE(readertest::WriteBytes(path, readertest::EncodePgm(picture.width, picture.height, picture.pixels)));
        return path;
    }
};

TEST_F(ReaderUserCli, TextPrintsOneEscapedLinePerPictureAndASummaryAtTheEnd) {
    const std::string a = WriteSymbol("a.pgm", "two\nlines\x01");
    const std::string blank = dir.File("blank.pgm");
    // An all-white picture is a valid file without a symbol, which separates "not read" from the
    // "error" of a file that can't be opened.
    ASSERT_TRUE(readertest::WriteBytes(blank, readertest::EncodePgm(40, 30, std::vector<uint8_t>(40 * 30, 255))));
    const std::string missing = dir.File("missing.png");
    readertest::ProgramRun run = readertest::RunReader(dir, {"--text", a, blank, missing});
    EXPECT_EQ(run.exitStatus, 1);
    // Lines follow the order of the arguments, and failures stay in their place on standard
    // output, so a line can be matched to its picture.
    EXPECT_EQ(run.out, a + ": two\\nlines\\x01\n" + blank + ": [BzNotDecoded]\n" + missing + ": [BzErrFileOpen]\n");
    EXPECT_NE(run.err.find("bzdecode: 3 pictures: 1 read, 1 not read, 1 error\n"), std::string::npos) << run.err;
    // -q: only the failures' own explanations.
    run = readertest::RunReader(dir, {"-q", "--text", a, blank, missing});
    EXPECT_EQ(run.err.find("pictures:"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("BzErrFileOpen, 513"), std::string::npos) << run.err;
    // One picture is no batch: no summary.
    run = readertest::RunReader(dir, {"--text", a});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.err, "");
}

TEST_F(ReaderUserCli, ReadsWebpAndEveryEffort) {
    const bztest::GreyPicture picture = readertest::SymbolPicture("WebP 123");
    const std::string path = dir.File("symbol.webp");
    // Lossy on purpose: the symbol must survive altered grey levels at each effort, so the payload
    // is compared and not the pixels.
    ASSERT_TRUE(readertest::WriteBytes(path, readertest::EncodeWebp(readertest::SamplesOf(picture, 3), false, 90.0f)));
    for (const char* effort : {"fast", "normal", "thorough"}) {
        const readertest::ProgramRun run = readertest::RunReader(dir, {"--text", "--effort", effort, path});
        EXPECT_EQ(run.exitStatus, 0) << effort << run.err;
        EXPECT_EQ(run.out, path + ": WebP 123\n") << effort;
    }
    // -r takes .webp names.
    const readertest::ProgramRun run = readertest::RunReader(dir, {"-r", "--text", dir.File("")});
    // Matches only the end of the line, leaving open how the folder's path is joined to the name.
    EXPECT_NE(run.out.find("symbol.webp: WebP 123\n"), std::string::npos) << run.out;
}

// Reads "[x, y]" pairs of the first "corners" array of a JSON line.
std::vector<bzreader::Point> CornersOf(const std::string& json) {
    std::vector<bzreader::Point> corners;
    size_t at = json.find("\"corners\":[");
    if (at == std::string::npos) return corners;
    // Steps over the 11 characters of the key, its colon and the outer bracket, to the bracket of
    // the first pair.
    at += 11;
    for (int k = 0; k < 4; ++k) {
        double x = 0, y = 0;
        // sscanf counts converted numbers, so anything but 2 means a malformed or missing pair;
        // the empty result then fails the caller's check for four corners.
        if (std::sscanf(json.c_str() + at, "[%lf,%lf]", &x, &y) != 2) return {};
        corners.push_back({x, y});
        // Passes the closing bracket and the comma: in "[1,2],[3,4]" the bracket is at 4, so the
        // next pair starts at 6. This relies on there being no space between pairs.
        at = json.find(']', at) + 2;
    }
    return corners;
}

TEST_F(ReaderUserCli, AnnotateDrawsTheOutlineOnEveryReportedCorner) {
    const std::string in = WriteSymbol("in.pgm", "annotated");
    const std::string out = dir.File("found.png");
    readertest::ProgramRun run = readertest::RunReader(dir, {"--json", "--annotate", out, in});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::vector<bzreader::Point> corners = CornersOf(run.out);
    ASSERT_EQ(corners.size(), 4u) << run.out;
    const readertest::RgbFile png = readertest::ReadRgbPng(out);
    // Drawing the same payload again gives the picture as it was before annotation, to compare
    // sizes and untouched pixels with.
    const bztest::GreyPicture picture = readertest::SymbolPicture("annotated");
    ASSERT_EQ(png.width, picture.width);
    ASSERT_EQ(png.height, picture.height);
    for (const bzreader::Point& corner : corners) {
        const long x = std::lround(corner.x), y = std::lround(corner.y);
        // Unlike the direct test above, a corner outside the picture is a failure here, and
        // stopping also keeps the index below within the pixels.
        ASSERT_TRUE(x >= 0 && y >= 0 && x < png.width && y < png.height) << x << "," << y;
        const uint8_t* p = &png.pixels[3 * (static_cast<size_t>(y) * png.width + static_cast<size_t>(x))];
        EXPECT_EQ(std::vector<uint8_t>(p, p + 3),
                  std::vector<uint8_t>(bzcli::kOutlineColour, bzcli::kOutlineColour + 3))
            << x << "," << y;
    }
    // Elsewhere the picture's own grey, as RGB.
    const size_t middle = static_cast<size_t>(picture.height / 2) * picture.width + 2;
    EXPECT_EQ(png.pixels[3 * middle], picture.pixels[middle]);
    EXPECT_EQ(png.pixels[3 * middle + 1], picture.pixels[middle]);
}

TEST_F(ReaderUserCli, AnnotateAndShowSayWhyTheyCannotWrite) {
    const std::string in = WriteSymbol("in.pgm", "x");
    // The folder is never created, so opening the output fails with ENOENT, whose system text the
    // expected message includes.
    const std::string unwritable = dir.File("no-such-folder/found.png");
    readertest::ProgramRun run = readertest::RunReader(dir, {"--annotate", unwritable, in});
    EXPECT_EQ(run.exitStatus, 1);
    // The payload is still printed when the picture can't be written; only the exit status and
    // standard error tell of the failure.
    EXPECT_EQ(run.out, "x\n");
    EXPECT_EQ(run.err, "bzdecode: " + unwritable + ": cannot write the picture: " + std::strerror(ENOENT) +
                           " - check that its folder exists and that you may write there\n");
    // Usage: one picture, the engine, no painting.
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"--annotate", dir.File("o.png"), in, in},
                                               {"--annotate", dir.File("o.png"), "--decoder-only", in},
                                               {"--annotate", "", in},
                                               {"--effort", "hard", in},
                                               {"--effort", "fast", "--decoder-only", in},
                                               {"--text", "--hex", in}}) {
        run = readertest::RunReader(dir, args);
        // Status 2 marks a wrong command line, as distinct from the 1 for a run that started
        // properly and then failed.
        EXPECT_EQ(run.exitStatus, 2) << args[0] << " " << args[1] << run.err;
        EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
    }
}

#endif  // BZDECODE_READER_PATH

#endif  // !_WIN32

}  // namespace
