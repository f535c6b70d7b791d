// The bzdecode program itself, run as a separate process: exit status,
// messages, output forms, --show, and decoding of the bundled samples and
// of symbols drawn into PNG and PGM pictures.
#include <gtest/gtest.h>

#if defined(BZDECODE_READER_PATH) && !defined(_WIN32)

#include <fcntl.h>
#include <spawn.h>
#include <stb/stb_image_write.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "output_format.h"
#include "reader_test_files.h"
#include "support/zint_render.h"

extern char** environ;

namespace {

struct ProgramRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Runs the program with args, no shell involved; stdout and stderr are
// caught in files of dir.
ProgramRun RunReader(const readertest::ScratchDirectory& dir, const std::vector<std::string>& args) {
    ProgramRun run;
    const std::string outPath = dir.File("stdout"), errPath = dir.File("stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> argv;
    std::string program = BZDECODE_READER_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies(args);
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "cannot start " << program;
    if (spawned != 0) return run;
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
    run.out = readertest::ReadBytes(outPath);
    run.err = readertest::ReadBytes(errPath);
    return run;
}

std::string SamplesDir() { return std::string(BZDECODE_SOURCE_DIR) + "/samples"; }

struct Sample {
    std::string name;
    std::string path;
    std::string expected;
};

// Every samples/NAME.bmp with its NAME.expected payload, sorted by name.
std::vector<Sample> Samples() {
    std::vector<Sample> samples;
    for (const auto& entry : std::filesystem::directory_iterator(SamplesDir())) {
        if (entry.path().extension() != ".bmp") continue;
        Sample s;
        s.name = entry.path().stem().string();
        s.path = entry.path().string();
        std::filesystem::path expected = entry.path();
        expected.replace_extension(".expected");
        s.expected = readertest::ReadBytes(expected.string());
        samples.push_back(s);
    }
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.name < b.name; });
    return samples;
}

std::string Hex(const std::string& bytes) {
    return bzcli::HexDigits(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        lines.push_back(text.substr(start, nl - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class ReaderCli : public ::testing::Test {
protected:
    readertest::ScratchDirectory dir;
};

TEST_F(ReaderCli, UsageErrorsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--bogus", "a.bmp"},
        {"--hex", "--json", "a.bmp"},
        {"--scale", "2", "a.bmp"},
        {"--show", "out.bmp"},
        {"--show", "out.bmp", "--scale", "zero", "a.bmp"},
    };
    for (const auto& args : cases) {
        const ProgramRun run = RunReader(dir, args);
        std::string joined;
        for (const std::string& a : args) joined += a + " ";
        EXPECT_EQ(run.exitStatus, 2) << joined;
        EXPECT_TRUE(Contains(run.err, "bzdecode: ")) << joined << run.err;
        EXPECT_TRUE(Contains(run.err, "--help")) << joined << run.err;
        EXPECT_TRUE(run.out.empty()) << joined;
    }
}

TEST_F(ReaderCli, HelpAndVersion) {
    ProgramRun run = RunReader(dir, {"--help"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_TRUE(Contains(run.out, "Usage: bzdecode")) << run.out;
    EXPECT_TRUE(run.err.empty());
    run = RunReader(dir, {"--version"});
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_EQ(run.out.rfind("bzdecode ", 0), 0u) << run.out;
    EXPECT_NE(run.out, "bzdecode unknown\n");
}

TEST_F(ReaderCli, MissingFileIsExplainedAndExitsWithOne) {
    const std::string missing = dir.File("no-such-picture.bmp");
    ProgramRun run = RunReader(dir, {missing});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.err, "bzdecode: " + missing + ": cannot open the file (BzErrFileOpen, 513)\n");

    run = RunReader(dir, {"--json", missing});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "{\"file\":" + bzcli::JsonString(missing) +
                           ",\"result\":513,\"name\":\"BzErrFileOpen\",\"message\":\"cannot open "
                           "the file\",\"length\":0,\"hex\":\"\",\"text\":null,\"milliseconds\":null}\n");
}

// File and information headers of a BMP, nothing after them.
std::string BmpHeaders(uint32_t width, uint32_t height, uint32_t bits, uint32_t compression) {
    std::string h = "BM" + std::string(52, '\0');
    auto put = [&h](size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) h[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(30, compression, 4);
    return h;
}

TEST_F(ReaderCli, EveryLoaderErrorHasItsMessage) {
    // Each file stops at a different test of the BMP loader.
    const struct {
        std::string bytes;
        int code;
        const char* message;
    } cases[] = {
        {"BM" + std::string(5, '\0'), 514, "the file ends too early (BzErrFileRead, 514)"},
        {BmpHeaders(0, 1, 8, 0), 515, "width or height is unusable (BzErrBadHeader, 515)"},
        {BmpHeaders(4, 1, 24, 0), 516, "other than 1, 4 or 8 bits per pixel (BzErrBitCount, 516)"},
        {BmpHeaders(4, 1, 8, 1), 517,
         "compressed; only uncompressed BMP files can be read (BzErrCompressed, 517)"},
        {BmpHeaders(4, 1, 8, 0), 514, "(BzErrFileRead, 514)"},  // no colour table
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("bad.bmp");
        ASSERT_TRUE(readertest::WriteBytes(path, c.bytes));
        const ProgramRun run = RunReader(dir, {path});
        EXPECT_EQ(run.exitStatus, 1) << c.code;
        EXPECT_TRUE(run.out.empty()) << c.code;
        EXPECT_EQ(run.err.rfind("bzdecode: " + path + ": ", 0), 0u) << run.err;
        EXPECT_TRUE(Contains(run.err, c.message)) << c.code << ": " << run.err;
        const ProgramRun json = RunReader(dir, {"--json", path});
        EXPECT_TRUE(Contains(json.out, "\"result\":" + std::to_string(c.code) + ",")) << json.out;
    }
}

TEST_F(ReaderCli, ShowWritesTheScaledPictureAsRgbBmp) {
    // 5 pixels a row exercises the row padding of both BMP files.
    bztest::GreyPicture grey;
    grey.width = 5;
    grey.height = 3;
    for (int i = 0; i < 15; ++i) grey.pixels.push_back(static_cast<uint8_t>(255 - 17 * i));
    const std::string in = dir.File("in.bmp"), out = dir.File("out.bmp");
    ASSERT_TRUE(bztest::WriteBmp(grey, 8, in));

    const struct {
        const char* scale;
        int width, height;
    } cases[] = {{"1", 5, 3}, {"2", 10, 6}, {"3", 15, 9}};
    for (const auto& c : cases) {
        const ProgramRun run = RunReader(dir, {"--show", out, "--scale", c.scale, in});
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_TRUE(run.out.empty());
        readertest::RgbPicture painted;
        ASSERT_TRUE(readertest::DecodeRgbBmp(readertest::ReadBytes(out), &painted)) << c.scale;
        ASSERT_EQ(painted.width, c.width);
        ASSERT_EQ(painted.height, c.height);
        const int factor = c.width / 5;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(painted.pixels[y * c.width + x],
                          readertest::GreyAsRgb(grey.pixels[(y / factor) * 5 + x / factor]))
                    << "scale " << c.scale << " at " << x << "," << y;
    }
}

TEST_F(ReaderCli, ShowShrinksByTruncatedSizeAndReadsPgm) {
    std::vector<uint8_t> pixels(9 * 4);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(7 * i);
    const std::string in = dir.File("in.pgm"), out = dir.File("out.bmp");
    ASSERT_TRUE(readertest::WriteBytes(in, readertest::EncodePgm(9, 4, pixels)));
    ProgramRun run = RunReader(dir, {"--show", out, "--scale=0.5", in});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    readertest::RgbPicture painted;
    ASSERT_TRUE(readertest::DecodeRgbBmp(readertest::ReadBytes(out), &painted));
    EXPECT_EQ(painted.width, 4);  // 4.5 truncates
    EXPECT_EQ(painted.height, 2);

    run = RunReader(dir, {"--show", out, in});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    ASSERT_TRUE(readertest::DecodeRgbBmp(readertest::ReadBytes(out), &painted));
    ASSERT_EQ(painted.width, 9);
    ASSERT_EQ(painted.height, 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(painted.pixels[i], readertest::GreyAsRgb(pixels[i])) << i;
}

TEST_F(ReaderCli, ShowReportsLoadAndWriteFailures) {
    ProgramRun run = RunReader(dir, {"--show", dir.File("out.bmp"), dir.File("missing.bmp")});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(Contains(run.err, "cannot open the file")) << run.err;

    const std::string in = dir.File("in.pgm");
    ASSERT_TRUE(readertest::WriteBytes(in, readertest::EncodePgm(1, 1, {0})));
    const std::string unwritable = dir.File("no-such-directory/out.bmp");
    run = RunReader(dir, {"--show", unwritable, in});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "bzdecode: " + unwritable + ": cannot write the file\n");
}

TEST_F(ReaderCli, BlankPictureIsNotDecoded) {
    const std::string blank = dir.File("blank.pgm");
    ASSERT_TRUE(readertest::WriteBytes(blank, readertest::EncodePgm(64, 48, std::vector<uint8_t>(64 * 48, 255))));
    const ProgramRun run = RunReader(dir, {"--json", blank});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(Contains(run.err, "no decodable PDF417 symbol")) << run.err;
    EXPECT_TRUE(Contains(run.out, "\"result\":0,\"name\":\"BzNotDecoded\"")) << run.out;
    EXPECT_FALSE(Contains(run.out, "\"milliseconds\":null")) << "a decode ran: " << run.out;
}

// ---- decoding real symbols --------------------------------------------

TEST_F(ReaderCli, SamplesAreBundled) {
    const std::vector<Sample> samples = Samples();
    ASSERT_GE(samples.size(), 5u);
    for (const Sample& s : samples) EXPECT_FALSE(s.expected.empty()) << s.name << " has no payload";
}

TEST_F(ReaderCli, EverySampleDecodesToItsExpectedBytes) {
    for (const Sample& s : Samples()) {
        const ProgramRun raw = RunReader(dir, {s.path});
        EXPECT_EQ(raw.exitStatus, 0) << s.name << ": " << raw.err;
        EXPECT_EQ(Hex(raw.out), Hex(s.expected)) << s.name;
        const ProgramRun hex = RunReader(dir, {"--hex", s.path});
        EXPECT_EQ(hex.out, Hex(s.expected) + "\n") << s.name;
    }
}

TEST_F(ReaderCli, SeveralFilesInHexAndJson) {
    const std::vector<Sample> samples = Samples();
    ASSERT_FALSE(samples.empty());
    const std::string missing = dir.File("missing.png");
    std::vector<std::string> args = {"--hex"};
    for (const Sample& s : samples) args.push_back(s.path);
    args.push_back(missing);
    ProgramRun run = RunReader(dir, args);
    EXPECT_EQ(run.exitStatus, 1) << "one file is missing";
    std::vector<std::string> expected;
    for (const Sample& s : samples) expected.push_back(s.path + ": " + Hex(s.expected));
    EXPECT_EQ(Lines(run.out), expected);
    EXPECT_TRUE(Contains(run.err, missing + ": cannot open the file")) << run.err;

    args[0] = "--json";
    run = RunReader(dir, args);
    EXPECT_EQ(run.exitStatus, 1);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), samples.size() + 1);
    for (size_t i = 0; i < samples.size(); ++i) {
        const Sample& s = samples[i];
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(s.expected.data());
        const std::string text = bzcli::IsValidUtf8(bytes, s.expected.size())
                                     ? bzcli::JsonString(s.expected)
                                     : std::string("null");
        const std::string head = "{\"file\":" + bzcli::JsonString(s.path) +
                                 ",\"result\":1,\"name\":\"BzOk\",\"message\":\"decoded\",\"length\":" +
                                 std::to_string(s.expected.size()) + ",\"hex\":\"" + Hex(s.expected) +
                                 "\",\"text\":" + text + ",\"milliseconds\":";
        EXPECT_EQ(lines[i].substr(0, head.size()), head) << s.name;
        EXPECT_EQ(lines[i].back(), '}');
    }
    EXPECT_TRUE(Contains(lines.back(), "\"name\":\"BzErrFileOpen\"")) << lines.back();
}

TEST_F(ReaderCli, TextSampleIsShownAsJsonText) {
    const ProgramRun run = RunReader(dir, {"--json", SamplesDir() + "/text.bmp"});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "\"text\":\"Hello, PDF417! Read at 3 px a module.\"")) << run.out;
    const ProgramRun bytes = RunReader(dir, {"--json", SamplesDir() + "/bytes.bmp"});
    EXPECT_EQ(bytes.exitStatus, 0) << bytes.err;
    EXPECT_TRUE(Contains(bytes.out, "\"text\":null")) << bytes.out;
    EXPECT_TRUE(Contains(bytes.out, "\"hex\":\"00ff01fe7f80425a0000c328ffff0a0d1b9fa0e282ac\""))
        << bytes.out;
}

// The same decoder serves pictures that come through stb_image.
TEST_F(ReaderCli, SymbolsInPngAndPgmDecode) {
    const std::string payload = std::string("PNG and PGM \x00\x01 bytes", 20) + "12345678901234567890";
    bztest::SymbolRequest request;
    request.payload = payload;
    request.dataColumns = 4;
    request.ecLevel = 3;
    bztest::ZintSymbol symbol;
    std::string error;
    ASSERT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    bztest::RenderOptions options;
    options.moduleWidth = 3;
    options.rowHeight = 10;
    options.quietZone = 3;
    options.dark = 30;
    options.light = 230;
    const bztest::GreyPicture grey = bztest::RenderSymbol(symbol, options);

    const std::string png = dir.File("symbol.png"), pgm = dir.File("symbol.pgm");
    ASSERT_TRUE(stbi_write_png(png.c_str(), grey.width, grey.height, 1, grey.pixels.data(), grey.width));
    ASSERT_TRUE(readertest::WriteBytes(pgm, readertest::EncodePgm(grey.width, grey.height, grey.pixels)));
    for (const std::string& path : {png, pgm}) {
        const ProgramRun run = RunReader(dir, {path});
        EXPECT_EQ(run.exitStatus, 0) << path << ": " << run.err;
        EXPECT_EQ(Hex(run.out), Hex(payload)) << path;
    }
}

}  // namespace

#endif  // BZDECODE_READER_PATH
