// Command-line arguments of the reader and their help text.
#ifndef BZDECODE_TOOLS_CLI_OPTIONS_H
#define BZDECODE_TOOLS_CLI_OPTIONS_H

#include <string>
#include <vector>

namespace bzcli {

enum class OutputMode { Raw, Hex, Json };

struct ReaderOptions {
    bool help = false;
    bool version = false;
    OutputMode mode = OutputMode::Raw;
    bool decoderOnly = false;  // --decoder-only: the five-function decoder alone, not the engine
    bool show = false;       // --show: paint instead of decoding
    std::string showPath;    // the BMP file that --show writes
    float scale = 1.0f;      // --scale, only with --show
    std::vector<std::string> files;
};

// Fills *options from argv[1 ... argc-1]. On a usage error returns false
// with *error saying what is wrong. --help and --version win over every
// other argument and need no FILE.
bool ParseArguments(int argc, const char* const* argv, ReaderOptions* options, std::string* error);

// The text that --help prints.
std::string HelpText();

}  // namespace bzcli

#endif
