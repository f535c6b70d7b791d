#include "options.h"

#include "result_codes.h"

#include <cerrno>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace bzcli {

namespace {

// Scales beyond this make rasters far larger than any screen; the raster
// size itself is guarded again before painting.
constexpr double kMaxScale = 1000.0;

bool ParseScale(const std::string& text, float* scale) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    if (!std::isfinite(value) || value <= 0.0 || value > kMaxScale) return false;
    *scale = static_cast<float>(value);
    return true;
}

// "--name=value" or "--name value": takes the value and advances *i past it.
bool TakeValue(const std::string& arg, const std::string& name, int argc,
               const char* const* argv, int* i, std::string* value, bool* matched) {
    *matched = false;
    if (arg == name) {
        *matched = true;
        if (*i + 1 >= argc) return false;
        *value = argv[++*i];
        return true;
    }
    if (arg.compare(0, name.size() + 1, name + "=") == 0) {
        *matched = true;
        *value = arg.substr(name.size() + 1);
        return true;
    }
    return true;
}

// Budgets beyond this (100 hours) are refused as a likely slip of the
// keyboard; 0 already means none.
constexpr double kMaxTimeBudgetMs = 3.6e8;

// Milliseconds, 0 (no budget) to kMaxTimeBudgetMs, fractions allowed.
bool ParseTimeBudget(const std::string& text, double* milliseconds) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (errno != 0 || end != text.c_str() + text.size()) return false;
    if (!std::isfinite(value) || value < 0.0 || value > kMaxTimeBudgetMs) return false;
    *milliseconds = value;
    return true;
}

// 0 (one job per core) to kMaxJobs.
bool ParseJobs(const std::string& text, int* jobs) {
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    int value = std::atoi(text.c_str());
    if (value > kMaxJobs) return false;
    if (value == 0) {
        const unsigned cores = std::thread::hardware_concurrency();
        value = cores == 0 ? 1 : cores > static_cast<unsigned>(kMaxJobs) ? kMaxJobs : static_cast<int>(cores);
    }
    *jobs = value;
    return true;
}

// A count of symbols per picture: 0 (every one) to INT32_MAX, digits only.
bool ParseMaxSymbols(const std::string& text, int32_t* count) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long long value = std::atoll(text.c_str());
    if (value > INT32_MAX) return false;
    *count = static_cast<int32_t>(value);
    return true;
}

}  // namespace

bool ParseArguments(int argc, const char* const* argv, ReaderOptions* options, std::string* error) {
    *options = ReaderOptions();
    bool hex = false, json = false, scaleGiven = false, optionsEnded = false, budgetGiven = false,
         countGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-" is an ordinary file name; "--" makes every later
        // argument one.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            options->files.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            options->help = true;
        } else if (arg == "--version") {
            options->version = true;
        } else if (arg == "--hex") {
            hex = true;
        } else if (arg == "--json") {
            json = true;
        } else if (arg == "--merge") {
            options->merge = true;
        } else if (arg == "--decoder-only") {
            options->decoderOnly = true;
        } else if (arg == "-r" || arg == "--recursive") {
            options->recursive = true;
        } else if (arg == "-q" || arg == "--quiet") {
            options->quiet = true;
        } else if (arg.compare(0, 2, "-j") == 0) {  // -j N or -jN
            const std::string value = arg.size() > 2 ? arg.substr(2) : i + 1 < argc ? argv[++i] : "";
            if (!ParseJobs(value, &options->jobs)) {
                *error = "-j needs a number of jobs from 0 (one per core) to " + std::to_string(kMaxJobs) +
                         ", not '" + value + "'";
                return false;
            }
        } else {
            std::string value;
            bool matched = false;
            if (!TakeValue(arg, "--show", argc, argv, &i, &value, &matched)) {
                *error = "--show needs the name of the BMP file to write";
                return false;
            }
            if (matched) {
                if (value.empty()) {
                    *error = "--show needs the name of the BMP file to write";
                    return false;
                }
                options->show = true;
                options->showPath = value;
                continue;
            }
            if (!TakeValue(arg, "--scale", argc, argv, &i, &value, &matched)) {
                *error = "--scale needs a number";
                return false;
            }
            if (matched) {
                if (!ParseScale(value, &options->scale)) {
                    *error = "--scale needs a number above 0 and at most 1000, not '" + value + "'";
                    return false;
                }
                scaleGiven = true;
                continue;
            }
            if (!TakeValue(arg, "--time-budget", argc, argv, &i, &value, &matched) ||
                (matched && !ParseTimeBudget(value, &options->timeBudgetMs))) {
                *error = "--time-budget needs a number of milliseconds from 0 (no limit) to 360000000, "
                         "not '" + value + "'";
                return false;
            }
            if (matched) {
                budgetGiven = true;
                continue;
            }
            if (!TakeValue(arg, "--max-symbols", argc, argv, &i, &value, &matched) ||
                (matched && !ParseMaxSymbols(value, &options->maxSymbols))) {
                *error = "--max-symbols needs a number of symbols per picture from 0 (every one) to "
                         "2147483647, not '" + value + "'";
                return false;
            }
            if (matched) {
                countGiven = true;
                continue;
            }
            if (!TakeValue(arg, "--jobs", argc, argv, &i, &value, &matched) ||
                (matched && !ParseJobs(value, &options->jobs))) {
                *error = "--jobs needs a number of jobs from 0 (one per core) to " +
                         std::to_string(kMaxJobs) + ", not '" + value + "'";
                return false;
            }
            if (matched) continue;
            *error = "unknown option '" + arg + "'";
            return false;
        }
    }
    if (options->help || options->version) return true;
    if (hex && json) {
        *error = "--hex and --json cannot be used together";
        return false;
    }
    options->mode = hex ? OutputMode::Hex : json ? OutputMode::Json : OutputMode::Raw;
    if (budgetGiven && (options->decoderOnly || options->show)) {
        *error = options->show ? "--time-budget is for reading; --show reads nothing"
                               : "--time-budget is the reader engine's; --decoder-only has no budget";
        return false;
    }
    if (countGiven && (options->decoderOnly || options->show)) {
        *error = options->show ? "--max-symbols is for reading; --show reads nothing"
                               : "--max-symbols is the reader engine's; --decoder-only reads one symbol";
        return false;
    }
    if (options->merge && (options->decoderOnly || options->show)) {
        *error = options->show ? "--merge is for reading; --show reads nothing"
                               : "--merge joins the reader engine's macro segments; --decoder-only reports none";
        return false;
    }
    if (options->merge && !countGiven) options->maxSymbols = 0;
    if (scaleGiven && !options->show) {
        *error = "--scale is used only with --show";
        return false;
    }
    if (options->show) {
        if (hex || json) {
            *error = "--show paints a picture and prints no payload; drop --hex and --json";
            return false;
        }
        if (options->files.size() != 1) {
            *error = "--show paints exactly one FILE";
            return false;
        }
        return true;
    }
    if (options->files.empty()) {
        *error = "no FILE given (a picture, a folder with -r, @LIST, or - for standard input)";
        return false;
    }
    return true;
}

std::string HelpText() {
    return "Usage: bzdecode [OPTION]... FILE...\n"
           "       bzdecode --show OUT.bmp [--scale S] FILE\n"
           "\n"
           "Reads the PDF417 barcode in each picture FILE and prints its payload\n"
           "(with --max-symbols, several barcodes of a picture).\n"
           "The reader engine reads symbols at any angle, in perspective, with 3 rows\n"
           "and light on dark; --decoder-only uses the five-function decoder alone\n"
           "(for a BMP file exactly BzLoadBmpfile, then BzPDF417Decode).\n"
           "\n"
           "Pictures (the kind follows from the first bytes, never from the name):\n"
           "  BMP           1, 4 and 8 bits through the library's own loader; 16, 24 and\n"
           "                32 bits, run-length encoded and top-down files through the\n"
           "                reader's own BMP code\n"
#ifdef _WIN32
           "  PNG, JPEG, GIF (first frame), TIFF (first page)\n"
           "                through the Windows Imaging Component\n"
#else
// A format whose library the build lacked is named as missing.
#define BZCLI_HELP_FORMAT(have, name, text, library) \
    "  " name text " (" library have ")\n"
#ifdef BZCLI_HAVE_PNG
#define BZCLI_PNG_STATE ""
#else
#define BZCLI_PNG_STATE ": not in this build"
#endif
#ifdef BZCLI_HAVE_JPEG
#define BZCLI_JPEG_STATE ""
#else
#define BZCLI_JPEG_STATE ": not in this build"
#endif
#ifdef BZCLI_HAVE_GIF
#define BZCLI_GIF_STATE ""
#else
#define BZCLI_GIF_STATE ": not in this build"
#endif
#ifdef BZCLI_HAVE_TIFF
#define BZCLI_TIFF_STATE ""
#else
#define BZCLI_TIFF_STATE ": not in this build"
#endif
           BZCLI_HELP_FORMAT(BZCLI_PNG_STATE, "PNG", "           grey, colour, palette, alpha, 1 to 16 bits", "libpng")
           BZCLI_HELP_FORMAT(BZCLI_JPEG_STATE, "JPEG", "          grey, colour and CMYK", "libjpeg-turbo")
           BZCLI_HELP_FORMAT(BZCLI_GIF_STATE, "GIF", "           the first frame", "giflib")
           BZCLI_HELP_FORMAT(BZCLI_TIFF_STATE, "TIFF", "          the first page", "libtiff")
#endif
           "  PBM, PGM, PPM  plain and binary, maxval up to 65535\n"
           "\n"
           "Colour becomes grey as the library's loader makes it: the mean of red,\n"
           "green and blue, truncated; transparent pixels are laid over white.\n"
           "\n"
           "Inputs:\n"
           "  FILE          a picture; - reads one picture from standard input\n"
           "  @LIST         the pictures named in the file LIST, one per line (@- reads\n"
           "                the names from standard input)\n"
           "  -r, --recursive\n"
           "                a folder gives the pictures in it and its subfolders (files\n"
           "                named .bmp, .png, .jpg, .gif, .tif, .pgm, .ppm and the like),\n"
           "                sorted by name; without -r a folder is refused\n"
           "  -j N, --jobs N\n"
           "                decode N pictures at once (0: one per core); the output\n"
           "                keeps the order of the inputs\n"
           "  -q, --quiet   no progress line (shown on standard error for a batch when\n"
           "                it is a terminal)\n"
           "  --time-budget MS\n"
           "                the reader engine's time for each picture, in milliseconds\n"
           "                (0: no limit); by default 1000 plus 50 per megapixel. A\n"
           "                read that runs out before it finds a symbol gives\n"
           "                BzTimedOut (1024)\n"
           "  --max-symbols N\n"
           "                read up to N symbols in each picture (0: every one; by\n"
           "                default 1) with the reader engine, each an entry of its\n"
           "                own, in the engine's order\n"
           "  --merge       join the Macro PDF417 segments of all the FILEs into their\n"
           "                files (by file id; every symbol of a picture is read\n"
           "                unless --max-symbols is given): see \"Macro files\" below\n"
           "\n"
           "Output:\n"
           "  (default)     the payload's bytes exactly as decoded, then a line feed; a\n"
           "                failure gives an empty line. Payloads that may hold line\n"
           "                feeds are told apart safely with --hex or --json\n"
           "  --hex         one line per input: \"FILE: CODE NAME HEX\", e.g.\n"
           "                \"a.png: 1 BzOk 414243\"; a failure has no HEX, e.g.\n"
           "                \"b.png: 0 BzNotDecoded\"\n"
           "  --json        JSON Lines: one JSON object per input, one per line, with\n"
           "                \"file\", \"result\" (the result code), \"name\"\n"
           "                (e.g. \"BzOk\", \"BzNotDecoded\", \"BzErrFileOpen\"), \"message\",\n"
           "                \"length\", \"hex\" (the payload as lowercase hex), \"text\"\n"
           "                (the payload as UTF-8: converted from the character sets\n"
           "                its ECI designators name; without one, as it is where it\n"
           "                is UTF-8, else as ISO 8859-1; null where the set gives no\n"
           "                text, as for binary data or bytes not valid in their set)\n"
           "                and \"milliseconds\" (decode time, null when no decode ran);\n"
           "                when the engine read the symbol also \"path\" (\"decoder\" or\n"
           "                \"engine\"), \"corners\" ([x, y] from top-left, clockwise),\n"
           "                \"rows\", \"dataColumns\", \"ecLevel\", \"eci\" and \"macro\" (null,\n"
           "                or the control block: \"segmentIndex\", \"fileId\",\n"
           "                \"lastSegment\", then \"segmentCount\", \"fileName\",\n"
           "                \"timeStamp\", \"sender\", \"addressee\", \"fileSize\" and\n"
           "                \"checksum\", each null where the block holds none).\n"
           "                Bytes of a file name that are not UTF-8 appear as \\u00XX.\n"
           "\n"
           "Every mode has one entry per input (below: with --max-symbols, per\n"
           "symbol), failures included, in input order and in the same form whatever\n"
           "the number of inputs. Every failure is also explained on standard error,\n"
           "with what to do.\n"
           "\n"
           "With --max-symbols other than 1, a picture has one entry per symbol read\n"
           "(a failure still one entry), and each names its symbol's index in the\n"
           "picture, from 0: --hex as \"FILE:K: CODE NAME HEX\", e.g.\n"
           "\"a.png:1: 1 BzOk 414243\"; --json with \"symbol\" after \"file\" (null for\n"
           "a failure). The default output cannot hold the index: tell the symbols\n"
           "apart with --hex or --json. \"milliseconds\" is the picture's decode\n"
           "time, the same in each of its entries.\n"
           "\n"
           "Macro files (--merge): the segments read from all the pictures join into\n"
           "their files, each printed as one more entry after the pictures' entries, in\n"
           "the order of the files' first segments: the joined bytes (default),\n"
           "\"macro:ID: CODE NAME HEX\" (--hex), or a JSON object with \"macroFile\" (the\n"
           "file id), \"result\", \"name\", \"message\", \"length\", \"hex\", \"text\", the control\n"
           "block's optional fields (\"segmentCount\" null when no segment gives the\n"
           "count), \"missingSegments\", \"eci\" and \"segments\" (where each was read). A\n"
           "file that cannot be joined (segments missing, in conflict, or failing the\n"
           "checksum or file size field) prints as a failure with BzMacroIncomplete,\n"
           "BzMacroConflict or BzMacroMismatch, and standard error names what is wrong,\n"
           "the missing segments first. Symbols that are no segment, and pictures with\n"
           "nothing read, print as without --merge (numbered, as with --max-symbols 0).\n"
           "\n"
           "Painting:\n"
           "  --show OUT.bmp  paint FILE through the library's display into a white\n"
           "                  raster and write it as a 24-bit BMP; nothing is decoded\n"
           "  --scale S       scale of the painting (default 1); the raster is\n"
           "                  width x S by height x S pixels, each truncated; when\n"
           "                  either truncates to 0 the picture is painted at its size\n"
           "\n"
           "  --decoder-only  read with the five-function decoder alone, not the engine\n"
           "  -h, --help    print this help and exit\n"
           "  --version     print the version and exit\n"
           "  --            treat every later argument as a FILE\n"
           "\n"
           "Result codes (the JSON \"result\" and \"name\", and on standard error):\n" +
           ResultCodeList() +
           "\n"
           "Exit status: 0 when every FILE was decoded (or painted) and, with --merge,\n"
           "every macro file joined; 3 when every one that was not ran out of its\n"
           "time budget (BzTimedOut); 1 when any other was not, or a macro file was\n"
           "not joined; 2 for a usage error.\n";
}

}  // namespace bzcli
