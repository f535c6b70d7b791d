// Argument parsing of the reader: what is accepted, and every usage error.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "options.h"

namespace {

struct Parsed {
    bool ok = false;
    bzcli::ReaderOptions options;
    std::string error;
};

Parsed Parse(std::vector<std::string> args) {
    std::vector<const char*> argv = {"bzdecode"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    Parsed parsed;
    parsed.ok = bzcli::ParseArguments(static_cast<int>(argv.size()), argv.data(),
                                         &parsed.options, &parsed.error);
    return parsed;
}

using Files = std::vector<std::string>;

TEST(ReaderOptions, OutputModesAndFiles) {
    Parsed p = Parse({"a.bmp", "b.png"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.mode, bzcli::OutputMode::Raw);
    EXPECT_EQ(p.options.files, (Files{"a.bmp", "b.png"}));
    EXPECT_FALSE(p.options.show);

    p = Parse({"--hex", "a.bmp"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.mode, bzcli::OutputMode::Hex);

    p = Parse({"a.bmp", "--json"});  // options may follow files
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.mode, bzcli::OutputMode::Json);
    EXPECT_EQ(p.options.files, (Files{"a.bmp"}));
}

TEST(ReaderOptions, DoubleDashAndLoneDashAreFiles) {
    Parsed p = Parse({"-", "--", "--hex", "-x"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.mode, bzcli::OutputMode::Raw);
    EXPECT_EQ(p.options.files, (Files{"-", "--hex", "-x"}));
}

TEST(ReaderOptions, ShowWithScaleInBothSpellings) {
    Parsed p = Parse({"--show", "out.bmp", "--scale", "2.5", "in.bmp"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_TRUE(p.options.show);
    EXPECT_EQ(p.options.showPath, "out.bmp");
    EXPECT_EQ(p.options.scale, 2.5f);
    EXPECT_EQ(p.options.files, (Files{"in.bmp"}));

    p = Parse({"in.bmp", "--show=o.bmp", "--scale=0.25"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.showPath, "o.bmp");
    EXPECT_EQ(p.options.scale, 0.25f);

    p = Parse({"--show", "o.bmp", "in.bmp"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.scale, 1.0f);
}

TEST(ReaderOptions, HelpAndVersionNeedNoFile) {
    Parsed p = Parse({"--help"});
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.options.help);
    p = Parse({"-h", "--hex", "--json"});  // help wins over a conflict
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.options.help);
    p = Parse({"--version"});
    ASSERT_TRUE(p.ok);
    EXPECT_TRUE(p.options.version);
}

TEST(ReaderOptions, UsageErrors) {
    const struct {
        std::vector<std::string> args;
        const char* errorPart;
    } cases[] = {
        {{}, "no FILE"},
        {{"--hex"}, "no FILE"},
        {{"--bogus", "a.bmp"}, "unknown option '--bogus'"},
        {{"-x", "a.bmp"}, "unknown option '-x'"},
        {{"--hex", "--json", "a.bmp"}, "cannot be used together"},
        {{"--scale", "2", "a.bmp"}, "only with --show"},
        {{"--show"}, "--show needs"},
        {{"--show=", "a.bmp"}, "--show needs"},
        {{"--show", "o.bmp"}, "exactly one FILE"},
        {{"--show", "o.bmp", "a.bmp", "b.bmp"}, "exactly one FILE"},
        {{"--show", "o.bmp", "--hex", "a.bmp"}, "drop --hex"},
        {{"--show", "o.bmp", "a.bmp", "--scale"}, "--scale needs"},
        {{"--show", "o.bmp", "a.bmp", "--scale", "0"}, "above 0"},
        {{"--show", "o.bmp", "a.bmp", "--scale", "-1"}, "above 0"},
        {{"--show", "o.bmp", "a.bmp", "--scale", "abc"}, "above 0"},
        {{"--show", "o.bmp", "a.bmp", "--scale", "2x"}, "above 0"},
        {{"--show", "o.bmp", "a.bmp", "--scale", ""}, "above 0"},
        {{"--show", "o.bmp", "a.bmp", "--scale", "nan"}, "above 0"},
        {{"--show", "o.bmp", "a.bmp", "--scale", "inf"}, "above 0"},
        {{"--show", "o.bmp", "a.bmp", "--scale", "1001"}, "at most 1000"},
        {{"-j", "a.bmp"}, "-j needs a number of jobs"},
        {{"a.bmp", "-j"}, "-j needs a number of jobs"},
        {{"-j257", "a.bmp"}, "to 256, not '257'"},
        {{"--jobs=-1", "a.bmp"}, "--jobs needs"},
        {{"--jobs", "many", "a.bmp"}, "not 'many'"},
        {{"--time-budget", "a.bmp"}, "--time-budget needs a number of milliseconds"},
        {{"a.bmp", "--time-budget"}, "--time-budget needs"},
        {{"--time-budget=-1", "a.bmp"}, "from 0 (no limit) to 360000000, not '-1'"},
        {{"--time-budget", "nan", "a.bmp"}, "not 'nan'"},
        {{"--time-budget", "inf", "a.bmp"}, "not 'inf'"},
        {{"--time-budget", "1e3", "a.bmp"}, "not '1e3'"},
        {{"--time-budget", "", "a.bmp"}, "not ''"},
        {{"--time-budget", "1.2.3", "a.bmp"}, "not '1.2.3'"},
        {{"--time-budget", "360000001", "a.bmp"}, "not '360000001'"},
        {{"--time-budget", "100", "--decoder-only", "a.bmp"}, "--decoder-only has no budget"},
        {{"--show", "o.bmp", "--time-budget=5", "a.bmp"}, "--show reads nothing"},
        {{"--max-symbols", "a.bmp"}, "--max-symbols needs a number of symbols per picture"},
        {{"a.bmp", "--max-symbols"}, "not ''"},
        {{"--max-symbols=-1", "a.bmp"}, "from 0 (every one) to 2147483647, not '-1'"},
        {{"--max-symbols", "2.0", "a.bmp"}, "not '2.0'"},
        {{"--max-symbols", "1e3", "a.bmp"}, "not '1e3'"},
        {{"--max-symbols", "2147483648", "a.bmp"}, "not '2147483648'"},
        {{"--max-symbols", "99999999999", "a.bmp"}, "not '99999999999'"},
        {{"--max-symbols", "2", "--decoder-only", "a.bmp"}, "--decoder-only reads one symbol"},
        {{"--decoder-only", "--max-symbols=1", "a.bmp"}, "--decoder-only reads one symbol"},
        {{"--show", "o.bmp", "--max-symbols=0", "a.bmp"}, "--show reads nothing"},
        {{"--merge", "--decoder-only", "a.bmp"}, "--decoder-only reports none"},
        {{"--show", "o.bmp", "--merge", "a.bmp"}, "--merge is for reading"},
        {{"--merge"}, "no FILE given"},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.args);
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_FALSE(p.ok) << joined;
        EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << joined << "-> " << p.error;
    }
}

TEST(ReaderOptions, RecursiveJobsAndQuietInEverySpelling) {
    const struct {
        std::vector<std::string> args;
        bool recursive;
        int jobs;
        bool quiet;
    } cases[] = {
        {{"a"}, false, 1, false},
        {{"-r", "-j", "3", "a"}, true, 3, false},
        {{"--recursive", "-j12", "-q", "a"}, true, 12, true},
        {{"--jobs=5", "--quiet", "a"}, false, 5, true},
        {{"a", "--jobs", "256"}, false, 256, false},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.args);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.options.recursive, c.recursive);
        EXPECT_EQ(p.options.jobs, c.jobs);
        EXPECT_EQ(p.options.quiet, c.quiet);
        EXPECT_EQ(p.options.files, (Files{"a"}));
    }
    const Parsed cores = Parse({"-j0", "a"});
    ASSERT_TRUE(cores.ok) << cores.error;
    EXPECT_GE(cores.options.jobs, 1) << "one job per core, at least one";
}

TEST(ReaderOptions, TimeBudgetInBothSpellings) {
    const struct {
        std::vector<std::string> args;
        double budgetMs;
    } cases[] = {
        {{"a"}, -1.0},  // not given: the default for each picture's size
        {{"--time-budget", "0", "a"}, 0.0},
        {{"--time-budget=250", "a"}, 250.0},
        {{"a", "--time-budget", "0.5"}, 0.5},
        {{"--time-budget", "360000000", "a"}, 3.6e8},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.args);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_DOUBLE_EQ(p.options.timeBudgetMs, c.budgetMs);
        EXPECT_EQ(p.options.files, (Files{"a"}));
    }
}

TEST(ReaderOptions, MaxSymbolsInBothSpellings) {
    const struct {
        std::vector<std::string> args;
        int32_t maxSymbols;
    } cases[] = {
        {{"a"}, 1},
        {{"--max-symbols", "0", "a"}, 0},
        {{"--max-symbols=5", "a"}, 5},
        {{"a", "--max-symbols", "007"}, 7},
        {{"--max-symbols", "2147483647", "a"}, 2147483647},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.args);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_EQ(p.options.maxSymbols, c.maxSymbols);
        EXPECT_EQ(p.options.files, (Files{"a"}));
        EXPECT_FALSE(p.options.merge);
    }
}

// --merge reads every symbol of a picture unless told a count.
TEST(ReaderOptions, MergeReadsEverySymbolUnlessToldACount) {
    const struct {
        std::vector<std::string> args;
        int32_t maxSymbols;
    } cases[] = {
        {{"--merge", "a"}, 0},
        {{"a", "--merge"}, 0},
        {{"--merge", "--max-symbols", "1", "a"}, 1},
        {{"--max-symbols=4", "--merge", "a"}, 4},
    };
    for (const auto& c : cases) {
        const Parsed p = Parse(c.args);
        ASSERT_TRUE(p.ok) << p.error;
        EXPECT_TRUE(p.options.merge);
        EXPECT_EQ(p.options.maxSymbols, c.maxSymbols);
        EXPECT_EQ(p.options.files, (Files{"a"}));
    }
    EXPECT_EQ(Parse({"--", "--merge"}).options.files, (Files{"--merge"}));
}

TEST(ReaderOptions, HelpTextNamesEveryOption) {
    const std::string help = bzcli::HelpText();
    for (const char* option : {"--hex", "--json", "--show", "--scale", "--help", "--version", "--recursive",
                               "--jobs", "--quiet", "--time-budget", "--max-symbols", "--merge", "@LIST",
                               "--text", "--effort", "--annotate", "Examples:",
                               "BzErrImageSize", "BzTimedOut", "BzMacroIncomplete", "BzMacroConflict",
                               "BzMacroMismatch"})
        EXPECT_NE(help.find(option), std::string::npos) << option;
    EXPECT_NE(help.find("JSON Lines"), std::string::npos);
    EXPECT_NE(help.find("Exit status"), std::string::npos);
}

}  // namespace
