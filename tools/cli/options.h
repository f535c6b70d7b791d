// Command-line arguments of the reader and their help text.
#ifndef BZDECODE_TOOLS_CLI_OPTIONS_H
#define BZDECODE_TOOLS_CLI_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "bzreader.h"

namespace bzcli {

enum class OutputMode { Raw, Hex, Json, Text };

// More threads than this gain nothing on any machine the tool meets.
constexpr int kMaxJobs = 256;

struct ReaderOptions {
    bool help = false;
    bool version = false;
    OutputMode mode = OutputMode::Raw;
    bool decoderOnly = false;  // --decoder-only: the five-function decoder alone, not the engine
    bool show = false;       // --show: paint instead of decoding
    std::string showPath;    // the BMP file that --show writes
    float scale = 1.0f;      // --scale, only with --show
    bool recursive = false;  // -r: folders give the pictures inside them
    int jobs = 1;            // -j N: pictures decoded at once, 1 to kMaxJobs
    bool quiet = false;      // -q: no progress line
    // --time-budget MS: the engine's budget per picture, 0 for none;
    // negative (not given): bzreader::DefaultTimeBudgetMs of the picture.
    double timeBudgetMs = -1.0;
    // --max-symbols N: the engine's symbols per picture, 0 for every one;
    // other than 1, each entry names its symbol's index in its picture.
    int32_t maxSymbols = 1;
    // --merge: the macro segments of all pictures joined into their files,
    // one entry per file after the pictures' other entries; reads every
    // symbol of a picture unless --max-symbols says otherwise.
    bool merge = false;
    // --effort fast|normal|thorough: how hard the engine looks.
    bzreader::Effort effort = bzreader::Effort::Normal;
    // --annotate OUT.png: the one picture read, with what was found drawn
    // on it, written as PNG; empty when not asked.
    std::string annotatePath;
    std::vector<std::string> files;
};

// Fills *options from argv[1 ... argc-1]. On a usage error returns false
// with *error saying what is wrong. --help and --version win over every
// other argument and need no FILE. "-j 0" asks for one job per core.
bool ParseArguments(int argc, const char* const* argv, ReaderOptions* options, std::string* error);

// The text that --help prints.
std::string HelpText();

}  // namespace bzcli

#endif
