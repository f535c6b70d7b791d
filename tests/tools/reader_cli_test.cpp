// The bzdecode program itself, run as a separate process: exit status,
// messages, output forms, --show, standard input, folders, file lists,
// jobs, and decoding of the bundled samples and of symbols drawn into
// pictures of every kind.
#include <gtest/gtest.h>

#if defined(BZDECODE_READER_PATH) && !defined(_WIN32)

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bzreader.h"
#include "output_format.h"
#include "picture_writers.h"
#include "reader_run.h"
#include "reader_symbols.h"
#include "reader_test_files.h"
#include "support/macro_symbol.h"
#include "support/scene_render.h"
#include "support/zint_render.h"

namespace {

using readertest::ProgramRun;
using readertest::RunReader;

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

#ifdef BZDECODE_MAN_PAGE
// The manual page is the help text in roff: every option, the codes, and
// the version that --version prints.
TEST_F(ReaderCli, ManualPageIsMadeFromTheHelp) {
    const std::string page = readertest::ReadBytes(BZDECODE_MAN_PAGE);
    ASSERT_EQ(page.rfind(".TH BZDECODE 1 ", 0), 0u) << page.substr(0, 80);
    std::string version = RunReader(dir, {"--version"}).out;
    ASSERT_FALSE(version.empty());
    version.pop_back();
    EXPECT_TRUE(Contains(page, "\"" + version + "\"")) << version;
    for (const char* part : {".SH SYNOPSIS", ".SH INPUTS", ".SH OUTPUT", ".SH RESULT CODES", ".B \\-r, \\-\\-recursive",
                             ".B \\-j N, \\-\\-jobs N", ".B \\-\\-hex", ".B 771 BzErrImageSize",
                             ".B \\-\\-decoder\\-only", ".B \\-\\-max\\-symbols N", ".B \\-\\-text",
                             ".B \\-\\-effort E", ".B \\-\\-annotate OUT.png", ".SH EXAMPLES",
                             ".B bzdecode \\-\\-annotate found.png photo.jpg"})
        EXPECT_TRUE(Contains(page, part)) << part;
}
#endif

TEST_F(ReaderCli, MissingFileIsExplainedAndExitsWithOne) {
    const std::string missing = dir.File("no-such-picture.bmp");
    ProgramRun run = RunReader(dir, {missing});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.err, "bzdecode: " + missing +
                           ": cannot open the file (BzErrFileOpen, 513) - check the name and that you may read it\n");
    EXPECT_EQ(run.out, "\n") << "the default output has a line for every input";

    run = RunReader(dir, {"--hex", missing});
    EXPECT_EQ(run.out, missing + ": 513 BzErrFileOpen\n");

    run = RunReader(dir, {"--json", missing});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "{\"file\":" + bzcli::JsonString(missing) +
                           ",\"result\":513,\"name\":\"BzErrFileOpen\",\"message\":\"cannot open "
                           "the file\",\"length\":0,\"hex\":\"\",\"text\":null,\"milliseconds\":null}\n");
}

// File and information headers of a BMP, nothing after them.
// The pixel-data offset says the pixels follow the headers (and, up to 8
// bits, a colour table of 256 entries).
std::string BmpHeaders(uint32_t width, uint32_t height, uint32_t bits, uint32_t compression) {
    std::string h = "BM" + std::string(52, '\0');
    auto put = [&h](size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) h[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    put(10, 54 + (bits <= 8 ? 1024 : 0), 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, bits, 2);
    put(30, compression, 4);
    return h;
}

TEST_F(ReaderCli, EveryBmpRefusalHasItsMessage) {
    // Each file stops at a different test: the library's loader, or the
    // tool's own BMP reader for the kinds the loader refuses.
    const struct {
        std::string bytes;
        int code;
        const char* message;
    } cases[] = {
        {"BM" + std::string(5, '\0'), 514, "the file ends too early (BzErrFileRead, 514)"},
        {BmpHeaders(4, 1, 8, 0), 514, "(BzErrFileRead, 514)"},  // no colour table
        {BmpHeaders(4, 1, 24, 0), 514, "(BzErrFileRead, 514): the BMP file stops before its last row"},
        {BmpHeaders(4, 1, 8, 1) + std::string(1024, '\x40'), 514,
         "(BzErrFileRead, 514): the BMP run-length data stops before its end mark"},
        {BmpHeaders(4, 1, 7, 0), 515, "(BzErrBadHeader, 515): a BMP of 7 bits per pixel"},
        {BmpHeaders(4, 1, 8, 4), 515, "JPEG and PNG inside BMP neither"},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File("bad.bmp");
        ASSERT_TRUE(readertest::WriteBytes(path, c.bytes));
        const ProgramRun run = RunReader(dir, {path});
        EXPECT_EQ(run.exitStatus, 1) << c.code;
        EXPECT_EQ(run.out, "\n") << c.code;
        EXPECT_EQ(run.err.rfind("bzdecode: " + path + ": ", 0), 0u) << run.err;
        EXPECT_TRUE(Contains(run.err, c.message)) << c.code << ": " << run.err;
        const ProgramRun json = RunReader(dir, {"--json", path});
        EXPECT_TRUE(Contains(json.out, "\"result\":" + std::to_string(c.code) + ",")) << json.out;
    }
}

// A budget that no picture's binary view fits into (a microsecond) times
// out at once on any machine: its own code, message and exit status; the
// same picture reads with the default budget and with none, and a time-out
// beside another failure exits with 1.
TEST_F(ReaderCli, ATimeOutHasItsOwnCodeMessageAndExitStatus) {
    const Sample sample = Samples().front();
    ProgramRun run = RunReader(dir, {"--hex", "--time-budget", "0.001", sample.path});
    EXPECT_EQ(run.exitStatus, 3) << run.err;
    EXPECT_EQ(run.out, sample.path + ": 1024 BzTimedOut\n");
    EXPECT_TRUE(Contains(run.err, "the time budget ran out before a symbol was read (BzTimedOut, 1024)"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "--time-budget MS")) << run.err;
    run = RunReader(dir, {"--json", "--time-budget=0.001", sample.path});
    EXPECT_TRUE(Contains(run.out, "\"result\":1024,\"name\":\"BzTimedOut\"")) << run.out;
    for (const std::vector<std::string>& budget : {std::vector<std::string>{}, {"--time-budget", "0"}}) {
        std::vector<std::string> args = budget;
        args.insert(args.end(), {"--hex", sample.path});
        run = RunReader(dir, args);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        EXPECT_EQ(run.out, sample.path + ": 1 BzOk " + Hex(sample.expected) + "\n");
    }
    run = RunReader(dir, {"--hex", "--time-budget", "0.001", sample.path, dir.File("missing.bmp")});
    EXPECT_EQ(run.exitStatus, 1) << run.err;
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
    EXPECT_EQ(run.err, "bzdecode: " + unwritable +
                           ": cannot write the file: " + std::strerror(ENOENT) +
                           " - check that its folder exists and that you may write there\n");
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
        EXPECT_EQ(Hex(raw.out), Hex(s.expected + "\n")) << s.name;
        const ProgramRun hex = RunReader(dir, {"--hex", s.path});
        EXPECT_EQ(hex.out, s.path + ": 1 BzOk " + Hex(s.expected) + "\n") << s.name;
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
    for (const Sample& s : samples) expected.push_back(s.path + ": 1 BzOk " + Hex(s.expected));
    expected.push_back(missing + ": 513 BzErrFileOpen");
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
        // The samples hold no designators: UTF-8 as it is, other bytes as
        // ISO 8859-1.
        std::string latin1;
        for (const char c : s.expected) {
            const unsigned char b = static_cast<unsigned char>(c);
            if (b < 0x80) {
                latin1.push_back(c);
            } else {
                latin1.push_back(static_cast<char>(0xC0 | b >> 6));
                latin1.push_back(static_cast<char>(0x80 | (b & 0x3F)));
            }
        }
        const std::string text =
            bzcli::JsonString(bzcli::IsValidUtf8(bytes, s.expected.size()) ? s.expected : latin1);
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
    // Bytes that are not UTF-8, and no designator: ISO 8859-1, as readers
    // of the symbology take them.
    const ProgramRun bytes = RunReader(dir, {"--json", SamplesDir() + "/bytes.bmp"});
    EXPECT_EQ(bytes.exitStatus, 0) << bytes.err;
    EXPECT_TRUE(Contains(bytes.out, "\"text\":\"\\u0000\xC3\xBF\\u0001\xC3\xBE\x7F\xC2\x80" "BZ")) << bytes.out;
    EXPECT_TRUE(Contains(bytes.out, "\"hex\":\"00ff01fe7f80425a0000c328ffff0a0d1b9fa0e282ac\""))
        << bytes.out;
}

// A pseudo-terminal of the test's own: the master side, and the slave
// side held open here too, so that what the program wrote stays readable
// after it exits (the terminal is never closed under it).
struct Terminal {
    int master = -1;
    int slave = -1;
    std::string slaveName;
    ~Terminal() {
        if (slave >= 0) close(slave);
        if (master >= 0) close(master);
    }
};

// Opens one, or says why it cannot (a container without /dev/pts).
std::string OpenTerminal(Terminal& terminal) {
    terminal.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal.master < 0) return std::string("posix_openpt: ") + std::strerror(errno);
    if (grantpt(terminal.master) != 0 || unlockpt(terminal.master) != 0)
        return std::string("grantpt/unlockpt: ") + std::strerror(errno);
    const char* name = ptsname(terminal.master);
    if (name == nullptr) return std::string("ptsname: ") + std::strerror(errno);
    terminal.slaveName = name;
    terminal.slave = open(name, O_RDWR | O_NOCTTY);
    if (terminal.slave < 0) return terminal.slaveName + ": " + std::strerror(errno);
    fcntl(terminal.master, F_SETFL, O_NONBLOCK);
    return "";
}

// What the program writes to standard error when that is a terminal;
// standard output goes to a file. The terminal is read while the program
// runs, so that a full terminal buffer never holds it up.
std::string StderrOnATerminal(const readertest::ScratchDirectory& dir, const std::vector<std::string>& args) {
    Terminal terminal;
    const std::string why = OpenTerminal(terminal);
    if (!why.empty()) {
        ADD_FAILURE() << "no pseudo-terminal: " << why;
        return "";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, dir.File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, terminal.slaveName.c_str(), O_RDWR | O_NOCTTY, 0);
    std::vector<std::string> copies = {BZDECODE_READER_PATH};
    copies.insert(copies.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << std::strerror(spawned);
    std::string text;
    const auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = read(terminal.master, buffer, sizeof buffer)) > 0;)
            text.append(buffer, static_cast<size_t>(n));
    };
    if (spawned == 0) {
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            drain();
            pollfd ready = {terminal.master, POLLIN, 0};
            poll(&ready, 1, 100);  // a wake-up now and then to look for the exit; not a wait for it
        }
        drain();  // everything written before the exit is in the terminal
    }
    return text;
}

using readertest::SamplesOf;
using readertest::SymbolPicture;

// The same symbol in every kind of picture the reader takes.
TEST_F(ReaderCli, SymbolsInEveryKindOfPictureDecode) {
    const std::string payload = std::string("every kind \x00\x01 bytes", 19) + "12345678901234567890";
    const bztest::GreyPicture grey = SymbolPicture(payload);
    std::vector<uint8_t> greyPalette;
    for (int i = 0; i < 256; ++i) greyPalette.insert(greyPalette.end(), {uint8_t(i), uint8_t(i), uint8_t(i)});
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"grey.png", readertest::EncodePng(SamplesOf(grey, 1))},
        {"rgba.png", readertest::EncodePng(SamplesOf(grey, 4))},
        {"grey.pgm", readertest::EncodePgm(grey.width, grey.height, grey.pixels)},
        {"colour.ppm", readertest::EncodePnm(SamplesOf(grey, 3), 255, true)},
        {"colour.bmp", readertest::EncodeRgbBmp(SamplesOf(grey, 3), 24, false)},
        {"grey.gif", readertest::EncodeGif(grey.width, grey.height, greyPalette, grey.pixels)},
        {"colour.tif", readertest::EncodeTiff(SamplesOf(grey, 3), 5 /* LZW */)},
        {"photo.jpg", readertest::EncodeJpeg(SamplesOf(grey, 3), 92)},
    };
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        ASSERT_TRUE(readertest::WriteBytes(path, c.bytes)) << c.name;
        for (const char* mode : {"", "--decoder-only"}) {
            std::vector<std::string> args = {path};
            if (*mode != '\0') args.insert(args.begin(), mode);
            const ProgramRun run = RunReader(dir, args);
            EXPECT_EQ(run.exitStatus, 0) << c.name << " " << mode << ": " << run.err;
            EXPECT_EQ(Hex(run.out), Hex(payload + "\n")) << c.name << " " << mode;
        }
    }
}

TEST_F(ReaderCli, StandardInputIsReadOnce) {
    const std::string payload = "from standard input";
    const std::string png = dir.File("symbol.png");
    ASSERT_TRUE(readertest::WriteBytes(png, readertest::EncodePng(SamplesOf(SymbolPicture(payload), 1))));
    ProgramRun run = RunReader(dir, {"--hex", "-"}, png);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, "-: 1 BzOk " + Hex(payload) + "\n");
    // A BMP on standard input goes through the tool's own BMP reader.
    const std::string bmp = dir.File("symbol.bmp");
    ASSERT_TRUE(bztest::WriteBmp(SymbolPicture(payload), 8, bmp));
    run = RunReader(dir, {"-"}, bmp);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, payload + "\n");

    for (const std::vector<std::string>& args : {std::vector<std::string>{"-", "-"},
                                                 std::vector<std::string>{"@-", "-"}}) {
        run = RunReader(dir, args, png);
        EXPECT_EQ(run.exitStatus, 2);
        EXPECT_TRUE(Contains(run.err, "standard input ('-' or '@-') can be read only once")) << run.err;
    }
}

TEST_F(ReaderCli, FoldersNeedRecursiveAndAreReadInSortedOrder) {
    const std::string root = dir.File("pictures");
    std::filesystem::create_directories(root + "/a/deeper");
    const struct {
        const char* name;
        std::string payload;
    } files[] = {{"b.png", "second"}, {"a/z.PGM", "first, deeper"}, {"a/deeper/c.bmp", "first"}};
    for (const auto& f : files) {
        const bztest::GreyPicture grey = SymbolPicture(f.payload);
        const std::string path = root + "/" + f.name;
        const std::string bytes = Contains(f.name, ".png") ? readertest::EncodePng(SamplesOf(grey, 1))
                                  : Contains(f.name, ".bmp") ? readertest::EncodeRgbBmp(SamplesOf(grey, 3), 32, true)
                                                             : readertest::EncodePgm(grey.width, grey.height, grey.pixels);
        ASSERT_TRUE(readertest::WriteBytes(path, bytes));
    }
    ASSERT_TRUE(readertest::WriteBytes(root + "/notes.txt", "not a picture"));

    ProgramRun run = RunReader(dir, {root});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(Contains(run.err, root + ": cannot open the file (BzErrFileOpen, 513): is a folder: use -r"))
        << run.err;
    run = RunReader(dir, {"-r", "--hex", root});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Lines(run.out), (std::vector<std::string>{root + "/a/deeper/c.bmp: 1 BzOk " + Hex("first"),
                                                        root + "/a/z.PGM: 1 BzOk " + Hex("first, deeper"),
                                                        root + "/b.png: 1 BzOk " + Hex("second")}));
}

TEST_F(ReaderCli, ProgressLineOnlyForABatchOnATerminalAndNotWithQuiet) {
    {
        Terminal probe;
        const std::string why = OpenTerminal(probe);
        if (!why.empty()) GTEST_SKIP() << "no pseudo-terminal can be opened here (" << why << ")";
    }
    const std::string png = dir.File("symbol.png");
    ASSERT_TRUE(readertest::WriteBytes(png, readertest::EncodePng(SamplesOf(SymbolPicture("progress"), 1))));
    const std::string batch = StderrOnATerminal(dir, {"-j2", png, png, png});
    EXPECT_TRUE(Contains(batch, "\rbzdecode: 1 of 3 pictures read")) << batch;
    EXPECT_TRUE(Contains(batch, "\rbzdecode: 3 of 3 pictures read\r\033[K")) << "cleared at the end: " << batch;
    EXPECT_EQ(readertest::ReadBytes(dir.File("stdout")), "progress\nprogress\nprogress\n");
    EXPECT_EQ(StderrOnATerminal(dir, {"-q", png, png}), "");
    EXPECT_EQ(StderrOnATerminal(dir, {png}), "") << "one picture is no batch";
}

TEST_F(ReaderCli, FileListsAndJobsKeepTheInputOrder) {
    std::vector<std::string> names, expected;
    for (int i = 0; i < 10; ++i) {
        const std::string path = dir.File("p" + std::to_string(i) + ".png");
        const std::string payload = "picture number " + std::to_string(i);
        names.push_back(path);
        if (i % 4 == 3) {  // a blank picture, and a missing one
            ASSERT_TRUE(readertest::WriteBytes(path, readertest::EncodePgm(2, 2, {255, 255, 255, 255})));
            expected.push_back(path + ": 0 BzNotDecoded");
        } else if (i % 4 == 1) {
            expected.push_back(path + ": 513 BzErrFileOpen");
        } else {
            ASSERT_TRUE(readertest::WriteBytes(path, readertest::EncodePng(SamplesOf(SymbolPicture(payload), 1))));
            expected.push_back(path + ": 1 BzOk " + Hex(payload));
        }
    }
    std::string list;
    for (size_t i = 0; i < names.size(); ++i) list += names[i] + (i % 2 == 0 ? "\r\n" : "\n\n");
    const std::string listPath = dir.File("list.txt");
    ASSERT_TRUE(readertest::WriteBytes(listPath, list));

    const ProgramRun one = RunReader(dir, {"--hex", "-j", "1", "@" + listPath});
    EXPECT_EQ(one.exitStatus, 1);
    EXPECT_EQ(Lines(one.out), expected);
    const ProgramRun four = RunReader(dir, {"--hex", "-j4", "@" + listPath, "@" + dir.File("no-list.txt")});
    expected.push_back("@" + dir.File("no-list.txt") + ": 513 BzErrFileOpen");
    EXPECT_EQ(Lines(four.out), expected);
    EXPECT_TRUE(Contains(four.err, "cannot read the file list")) << four.err;
    EXPECT_FALSE(Contains(four.err, "pictures read")) << "no progress line off a terminal";

    const ProgramRun rawOne = RunReader(dir, {"@" + listPath});
    const ProgramRun rawFour = RunReader(dir, {"--jobs=4", "@" + listPath});
    EXPECT_EQ(Lines(rawOne.out).size(), names.size());
    EXPECT_EQ(rawFour.out, rawOne.out);
    EXPECT_EQ(rawFour.err, rawOne.err);
}

// libzint symbols in a row on white, gap pixels apart, tops aligned.
bztest::GreyPicture SideBySide(const std::vector<bztest::GreyPicture>& parts, int gap) {
    bztest::GreyPicture row;
    for (const bztest::GreyPicture& part : parts) {
        row.width += part.width + gap;
        row.height = std::max(row.height, part.height);
    }
    row.width += gap;
    row.height += 2 * gap;
    row.pixels.assign(static_cast<size_t>(row.width) * row.height, 255);
    int left = gap;
    for (const bztest::GreyPicture& part : parts) {
        for (int y = 0; y < part.height; ++y)
            std::copy_n(part.pixels.begin() + static_cast<ptrdiff_t>(y) * part.width, part.width,
                        row.pixels.begin() + static_cast<ptrdiff_t>(y + gap) * row.width + left);
        left += part.width + gap;
    }
    return row;
}

// The payload of a --hex line of a symbol: its last field, as bytes.
std::string PayloadOfHexLine(const std::string& line) {
    const std::string hex = line.substr(line.rfind(' ') + 1);
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Three symbols in one picture: by default one entry, in the form of one
// symbol per picture; --max-symbols N up to N entries, 0 every symbol,
// each naming its index; every mode gives the symbols in the same order.
TEST_F(ReaderCli, MaxSymbolsGivesAnEntryPerSymbolWithItsIndex) {
    const std::vector<std::string> payloads = {"first of three", "second of three, 0123456789",
                                               std::string("third \x00\xFF", 8)};
    std::vector<bztest::GreyPicture> parts;
    for (const std::string& payload : payloads) parts.push_back(SymbolPicture(payload, 3));
    const std::string path = dir.File("three.png");
    ASSERT_TRUE(readertest::WriteBytes(path, readertest::EncodePng(SamplesOf(SideBySide(parts, 30), 1))));
    const std::vector<std::string> sorted = [&] {
        std::vector<std::string> p = payloads;
        std::sort(p.begin(), p.end());
        return p;
    }();

    ProgramRun run = RunReader(dir, {"--hex", path});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0].rfind(path + ": 1 BzOk ", 0), 0u) << lines[0];
    EXPECT_TRUE(std::count(payloads.begin(), payloads.end(), PayloadOfHexLine(lines[0])) == 1) << lines[0];
    EXPECT_EQ(RunReader(dir, {"--hex", "--max-symbols=1", path}).out, run.out);

    run = RunReader(dir, {"--hex", "--max-symbols", "0", path});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    lines = Lines(run.out);
    ASSERT_EQ(lines.size(), payloads.size()) << run.out;
    std::vector<std::string> read;
    for (size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k].rfind(path + ":" + std::to_string(k) + ": 1 BzOk ", 0), 0u) << lines[k];
        read.push_back(PayloadOfHexLine(lines[k]));
    }
    std::vector<std::string> readSorted = read;
    std::sort(readSorted.begin(), readSorted.end());
    EXPECT_EQ(readSorted, sorted);
    EXPECT_EQ(RunReader(dir, {"--hex", "--max-symbols", "7", path}).out, run.out) << "7 or all: the three";
    EXPECT_EQ(Lines(RunReader(dir, {"--hex", "--max-symbols", "2", path}).out),
              (std::vector<std::string>{lines[0], lines[1]}));

    // The default output: the three payloads, in the same order.
    run = RunReader(dir, {"--max-symbols", "0", path});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(Hex(run.out), Hex(read[0] + "\n" + read[1] + "\n" + read[2] + "\n"));

    // JSON: "symbol" after "file", then the fields of one symbol.
    run = RunReader(dir, {"--json", "--max-symbols", "0", path});
    const std::vector<std::string> objects = Lines(run.out);
    ASSERT_EQ(objects.size(), payloads.size()) << run.out;
    for (size_t k = 0; k < objects.size(); ++k) {
        const std::string head = "{\"file\":" + bzcli::JsonString(path) + ",\"symbol\":" + std::to_string(k) +
                                 ",\"result\":1,\"name\":\"BzOk\",\"message\":\"decoded\",\"length\":" +
                                 std::to_string(read[k].size()) + ",\"hex\":\"" + Hex(read[k]) + "\"";
        EXPECT_EQ(objects[k].rfind(head, 0), 0u) << objects[k];
        EXPECT_TRUE(Contains(objects[k], ",\"dataColumns\":3,")) << objects[k];
    }

    // A picture with none keeps one entry, which names no symbol.
    const std::string blank = dir.File("blank.pgm");
    ASSERT_TRUE(readertest::WriteBytes(blank, readertest::EncodePgm(40, 30, std::vector<uint8_t>(40 * 30, 255))));
    run = RunReader(dir, {"--hex", "--max-symbols", "0", blank, path});
    EXPECT_EQ(run.exitStatus, 1);
    lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 4u) << run.out;
    EXPECT_EQ(lines[0], blank + ": 0 BzNotDecoded");
    EXPECT_EQ(lines[1].rfind(path + ":0: 1 BzOk ", 0), 0u) << lines[1];
    run = RunReader(dir, {"--json", "--max-symbols", "3", blank});
    EXPECT_EQ(run.out.rfind("{\"file\":" + bzcli::JsonString(blank) + ",\"symbol\":null,\"result\":0,", 0), 0u)
        << run.out;
}

// A picture of the read-rate benchmark's several-symbols category: the
// entries are the engine's ReadAll of the same picture, one for one and in
// its order (no budget, so that a loaded machine reads as an idle one).
TEST_F(ReaderCli, EntriesAreTheEnginesSymbolsInItsOrder) {
    for (int index = 0; index < 8; ++index) {
        const bztest::Scene scene = bztest::MakeScene(
            bztest::SceneCategory::Several, bztest::SceneSeed(11, bztest::SceneCategory::Several, index));
        bzreader::GreyView view;
        view.data = scene.picture.pixels.data();
        view.width = scene.picture.width;
        view.height = scene.picture.height;
        bzreader::ReadOptions options;
        options.maxSymbols = INT32_MAX;
        const std::vector<bzreader::ReadResult> found = bzreader::ReadAll(view, options);
        if (found.size() < 2) continue;
        const std::string path = dir.File("several.pgm");
        ASSERT_TRUE(readertest::WriteBytes(
            path, readertest::EncodePgm(scene.picture.width, scene.picture.height, scene.picture.pixels)));
        const ProgramRun run = RunReader(dir, {"--json", "--time-budget", "0", "--max-symbols", "0", path});
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        const std::vector<std::string> lines = Lines(run.out);
        ASSERT_EQ(lines.size(), found.size()) << run.out;
        for (size_t k = 0; k < found.size(); ++k) {
            const std::string payload(found[k].payload.begin(), found[k].payload.end());
            EXPECT_TRUE(Contains(lines[k], ",\"symbol\":" + std::to_string(k) + ",")) << lines[k];
            EXPECT_TRUE(Contains(lines[k], ",\"hex\":\"" + Hex(payload) + "\",")) << k << ": " << lines[k];
            char corner[64];
            std::snprintf(corner, sizeof corner, "\"corners\":[[%.2f,%.2f],", found[k].corners[0].x,
                          found[k].corners[0].y);
            EXPECT_TRUE(Contains(lines[k], corner)) << k << ": " << lines[k];
        }
        return;
    }
    FAIL() << "no scene of the several-symbols category gave two symbols";
}

// One segment of a Macro PDF417 file as libzint writes it (index from 0
// here; libzint counts from 1), drawn as SymbolPicture draws.
bztest::GreyPicture SegmentPicture(const std::string& payload, int index, int count, const std::string& id) {
    bztest::SymbolRequest request;
    request.payload = payload;
    request.dataColumns = 3;
    request.ecLevel = 3;
    request.appendIndex = index + 1;
    request.appendCount = count;
    request.appendId = id;
    bztest::ZintSymbol symbol;
    std::string error;
    EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    bztest::RenderOptions options;
    options.moduleWidth = 3;
    options.rowHeight = 10;
    options.quietZone = 3;
    return bztest::RenderSymbol(symbol, options);
}

// Two files: one that libzint wrote in three segments over three pictures
// (one beside a symbol that is no segment), one of two segments with a
// file name and a checksum. --merge prints the other symbol as ever, then
// each file joined, in the order their first segments come; a file that
// lacks a segment or fails its checksum is a failure that names why.
TEST_F(ReaderCli, MergeJoinsTheMacroFilesOfThePictures) {
    const std::string partsA[3] = {"The first third, ", "the second third, ", "and the end."};
    const std::string fileA = partsA[0] + partsA[1] + partsA[2];
    const std::string plain = "no segment";
    const std::string a = dir.File("a.png"), b = dir.File("b.png"), c = dir.File("c.png");
    ASSERT_TRUE(readertest::WriteBytes(a, readertest::EncodePng(SamplesOf(SegmentPicture(partsA[0], 0, 3, "017042"), 1))));
    ASSERT_TRUE(readertest::WriteBytes(
        b, readertest::EncodePng(SamplesOf(
               SideBySide({SegmentPicture(partsA[2], 2, 3, "017042"), SymbolPicture(plain, 3)}, 30), 1))));
    ASSERT_TRUE(readertest::WriteBytes(c, readertest::EncodePng(SamplesOf(SegmentPicture(partsA[1], 1, 3, "017042"), 1))));
    const std::string partsB[2] = {"second file, ", "two segments"};
    const std::string fileB = partsB[0] + partsB[1];
    const std::string d = dir.File("d.pgm"), e = dir.File("e.pgm"), wrong = dir.File("wrong.pgm");
    bztest::MacroSegmentRequest segment;
    segment.fileId = {123};
    segment.segmentCount = 2;
    segment.bytes = partsB[0];
    const auto writeSegment = [](const std::string& path, const bztest::MacroSegmentRequest& request) {
        const bztest::GreyPicture picture = bztest::MacroSegmentPicture(request);
        return readertest::WriteBytes(path, readertest::EncodePgm(picture.width, picture.height, picture.pixels));
    };
    ASSERT_TRUE(writeSegment(d, segment));
    segment.bytes = partsB[1];
    segment.segmentIndex = 1;
    segment.last = true;
    segment.fileName = "NOTE";
    segment.checksum = bzreader::MacroChecksum(reinterpret_cast<const uint8_t*>(fileB.data()), fileB.size());
    ASSERT_TRUE(writeSegment(e, segment));
    segment.checksum ^= 0x0101;
    ASSERT_TRUE(writeSegment(wrong, segment));

    ProgramRun run = RunReader(dir, {"--merge", "--hex", c, d, a, b, e});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "bzdecode: 5 pictures: 5 read, 0 not read, 0 errors\n");
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[0].rfind(b + ":", 0), 0u) << lines[0];
    EXPECT_EQ(PayloadOfHexLine(lines[0]), plain);
    EXPECT_EQ(lines[1], "macro:017042: 1 BzOk " + Hex(fileA));
    EXPECT_EQ(lines[2], "macro:123: 1 BzOk " + Hex(fileB));

    run = RunReader(dir, {"--merge", a, b, c});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, plain + "\n" + fileA + "\n");

    run = RunReader(dir, {"--merge", "--json", e, d});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    EXPECT_EQ(lines[0].rfind("{\"macroFile\":\"123\",\"result\":1,\"name\":\"BzOk\",\"message\":\"joined\",\"length\":" +
                                 std::to_string(fileB.size()) + ",\"hex\":\"" + Hex(fileB) + "\",\"text\":\"" + fileB +
                                 "\",\"segmentCount\":2,\"fileName\":\"NOTE\",",
                             0),
              0u)
        << lines[0];
    EXPECT_TRUE(Contains(lines[0], ",\"checksum\":" + std::to_string(segment.checksum ^ 0x0101) + ",")) << lines[0];
    EXPECT_TRUE(Contains(lines[0], "\"segments\":[{\"segmentIndex\":0,\"file\":" + bzcli::JsonString(d) +
                                       ",\"symbol\":0},{\"segmentIndex\":1,\"file\":" + bzcli::JsonString(e) +
                                       ",\"symbol\":0}]}"))
        << lines[0];

    // Without c.png, the first file misses its segment 1; the second file
    // fails its checksum. Each is one entry, explained on stderr.
    run = RunReader(dir, {"--merge", "--hex", a, b, d, wrong});
    EXPECT_EQ(run.exitStatus, 1);
    lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 3u) << run.out;
    EXPECT_EQ(lines[1], "macro:017042: 1025 BzMacroIncomplete");
    EXPECT_EQ(lines[2], "macro:123: 1027 BzMacroMismatch");
    EXPECT_TRUE(Contains(run.err, "bzdecode: macro file 017042: the macro file is incomplete (BzMacroIncomplete, "
                                  "1025): segment 1 of 3 was not read - add the pictures"))
        << run.err;
    EXPECT_TRUE(Contains(run.err, "macro file 123: the joined macro file does not match its checksum or size field"))
        << run.err;
    run = RunReader(dir, {"--merge", "--json", a, b});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(Contains(run.out, "\"missingSegments\":[1],")) << run.out;

    // Without --merge the segments are symbols like any other.
    run = RunReader(dir, {"--hex", a});
    EXPECT_EQ(run.out, a + ": 1 BzOk " + Hex(partsA[0]) + "\n");
}

}  // namespace

#endif  // BZDECODE_READER_PATH
