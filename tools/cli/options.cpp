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

// "fast", "normal" or "thorough".
bool ParseEffort(const std::string& text, bzreader::Effort* effort) {
    static const struct {
        const char* name;
        bzreader::Effort effort;
    } kEfforts[] = {{"fast", bzreader::Effort::Fast},
                    {"normal", bzreader::Effort::Normal},
                    {"thorough", bzreader::Effort::Thorough}};
    for (const auto& entry : kEfforts) {
        if (text == entry.name) {
            *effort = entry.effort;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParseArguments(int argc, const char* const* argv, ReaderOptions* options, std::string* error) {
    *options = ReaderOptions();
    bool hex = false, json = false, text = false, scaleGiven = false, optionsEnded = false,
         budgetGiven = false, countGiven = false, effortGiven = false;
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
        } else if (arg == "--text") {
            text = true;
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
            if (!TakeValue(arg, "--effort", argc, argv, &i, &value, &matched) ||
                (matched && !ParseEffort(value, &options->effort))) {
                *error = "--effort is fast, normal or thorough, not '" + value + "'";
                return false;
            }
            if (matched) {
                effortGiven = true;
                continue;
            }
            if (!TakeValue(arg, "--annotate", argc, argv, &i, &value, &matched) || (matched && value.empty())) {
                *error = "--annotate needs the name of the PNG file to write";
                return false;
            }
            if (matched) {
                options->annotatePath = value;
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
    if (hex + json + text > 1) {
        *error = "--hex, --json and --text cannot be used together: choose one";
        return false;
    }
    options->mode = hex ? OutputMode::Hex : json ? OutputMode::Json : text ? OutputMode::Text : OutputMode::Raw;
    if (effortGiven && (options->decoderOnly || options->show)) {
        *error = options->show ? "--effort is for reading; --show reads nothing"
                               : "--effort is the reader engine's; --decoder-only has one way to read";
        return false;
    }
    if (!options->annotatePath.empty()) {
#if !defined(BZCLI_HAVE_PNG) || defined(_WIN32)
        *error = "--annotate writes PNG, and this bzdecode was built without libpng";
        return false;
#endif
        if (options->decoderOnly || options->show) {
            *error = options->show ? "--annotate draws what was read; --show reads nothing"
                                   : "--annotate draws the outlines the reader engine finds; "
                                     "--decoder-only reports none";
            return false;
        }
        if (options->files.size() != 1) {
            *error = "--annotate draws on exactly one FILE";
            return false;
        }
    }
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
        if (hex || json || text) {
            *error = "--show paints a picture and prints no payload; drop --hex, --json and --text";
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
           "       bzdecode --annotate OUT.png [OPTION]... FILE\n"
           "       bzdecode --show OUT.bmp [--scale S] FILE\n"
           "\n"
           "Reads the PDF417 barcodes in pictures and prints what they hold: by\n"
           "default the first barcode of each picture, exactly as it was encoded.\n"
           "It finds barcodes at any angle, in perspective, printed light on dark\n"
           "or seen from behind, and several in one picture (--max-symbols).\n"
           "--decoder-only reads in exact mode instead: upright barcodes only\n"
           "(tilted up to about 30 degrees), one per picture, read exactly as the\n"
           "BzDecode library's C functions read them.\n"
           "\n"
           "Pictures:\n"
           "  BMP           every kind: 1 to 32 bits, run-length encoded, top-down\n"
#ifdef _WIN32
           "  PNG, JPEG, GIF (first frame), TIFF (first page)\n"
           "                through the Windows Imaging Component (WebP: not read)\n"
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
#ifdef BZCLI_HAVE_WEBP
#define BZCLI_WEBP_STATE ""
#else
#define BZCLI_WEBP_STATE ": not in this build"
#endif
           BZCLI_HELP_FORMAT(BZCLI_PNG_STATE, "PNG", "           grey, colour, palette, alpha, 1 to 16 bits", "libpng")
           BZCLI_HELP_FORMAT(BZCLI_JPEG_STATE, "JPEG", "          grey, colour and CMYK", "libjpeg-turbo")
           BZCLI_HELP_FORMAT(BZCLI_GIF_STATE, "GIF", "           the first frame", "giflib")
           BZCLI_HELP_FORMAT(BZCLI_TIFF_STATE, "TIFF", "          the first page", "libtiff")
           BZCLI_HELP_FORMAT(BZCLI_WEBP_STATE, "WebP", "          lossy and lossless, not animated", "libwebp")
#endif
           "  PBM, PGM, PPM  plain and binary, maxval up to 65535\n"
           "\n"
           "The kind of picture follows from the file's first bytes, not its name.\n"
           "Colour becomes grey (the mean of red, green and blue); transparent pixels\n"
           "are laid over white. At most 134217728 pixels and 1 GiB a file.\n"
           "\n"
           "Inputs:\n"
           "  FILE          a picture; - reads one picture from standard input\n"
           "  @LIST         the pictures named in the file LIST, one per line (@- reads\n"
           "                the names from standard input)\n"
           "  -r, --recursive\n"
           "                a folder gives the pictures in it and its subfolders (files\n"
           "                named .bmp, .png, .jpg, .gif, .tif, .webp, .pgm and the like),\n"
           "                sorted by name; without -r a folder is refused\n"
           "  -j N, --jobs N\n"
           "                decode N pictures at once (0: one per core); the output\n"
           "                keeps the order of the inputs\n"
           "  -q, --quiet   no progress line and no summary: for more than one picture,\n"
           "                a progress line on standard error while it is a terminal,\n"
           "                and at the end \"bzdecode: 20 pictures: 15 read, 4 not read,\n"
           "                1 error\" (not read: no barcode found, or not in time)\n"
           "\n"
           "Reading:\n"
           "  --effort E    how hard to look: fast, normal (default) or thorough\n"
           "  --time-budget MS\n"
           "                the time for each picture, in milliseconds (0: no limit);\n"
           "                by default 1000 plus 50 per megapixel. A read that runs\n"
           "                out before it finds a barcode gives BzTimedOut (1024)\n"
           "  --max-symbols N\n"
           "                read up to N barcodes in each picture (0: every one; by\n"
           "                default 1), each an entry of its own\n"
           "  --decoder-only\n"
           "                exact mode: read as the library's C functions do (see above)\n"
           "  --merge       join the Macro PDF417 segments of all the FILEs into their\n"
           "                files (by file id; every symbol of a picture is read\n"
           "                unless --max-symbols is given): see \"Macro files\" below\n"
           "\n"
           "Output:\n"
           "  (default)     the payload's bytes exactly as decoded, then a line feed; a\n"
           "                failure gives an empty line. Payloads that may hold line\n"
           "                feeds are told apart safely with --hex or --json\n"
           "  --text        one line per input: \"FILE: TEXT\", e.g. \"a.png: ABC\", with\n"
           "                a backslash as \\\\, line feed, carriage return and tab as \\n,\n"
           "                \\r and \\t, and other control bytes and bytes that are not\n"
           "                UTF-8 as \\xNN; a failure gives its result code's name in\n"
           "                brackets, e.g. \"b.png: [BzNotDecoded]\" (a TEXT that starts\n"
           "                with [ has it as \\x5b)\n"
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
           "                Bytes of a file name that are not UTF-8 appear as \\u00XX,\n"
           "                and \"fileHex\" then holds the name's bytes as hex.\n"
           "                In --text and --hex lines a file name's control bytes and\n"
           "                bytes that are not UTF-8 are escaped as \\xNN (\\n ...).\n"
           "\n"
           "Every mode has one entry per input (below: with --max-symbols, per\n"
           "symbol), failures included, in input order and in the same form whatever\n"
           "the number of inputs. Every failure is also explained on standard error,\n"
           "with what to do.\n"
           "\n"
           "With --max-symbols other than 1, a picture has one entry per symbol read\n"
           "(a failure still one entry), and each names its symbol's index in the\n"
           "picture, from 0: --hex as \"FILE:K: CODE NAME HEX\", e.g.\n"
           "\"a.png:1: 1 BzOk 414243\"; --text as \"FILE:K: TEXT\"; --json with\n"
           "\"symbol\" after \"file\" (null for a failure). The default output cannot\n"
           "hold the index: tell the symbols apart with --text, --hex or --json.\n"
           "\"milliseconds\" is the picture's decode time, the same in each of its\n"
           "entries.\n"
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
           "Pictures out:\n"
           "  --annotate OUT.png\n"
           "                read one FILE as usual and also write it as a PNG picture\n"
           "                with each barcode found outlined in red, a red square on\n"
           "                each corner, the corners numbered 0 to 3 in blue (0 is the\n"
           "                top-left one as the barcode reads, then clockwise) and the\n"
           "                barcode's number (its entry in --max-symbols order) in its\n"
           "                middle; written also when nothing was found\n"
           "  --show OUT.bmp\n"
           "                paint FILE as the library's display function paints it and\n"
           "                write that as a 24-bit BMP; nothing is read\n"
           "  --scale S     scale of the painting (default 1); the BMP is width x S by\n"
           "                height x S pixels, each truncated; when either truncates\n"
           "                to 0 the picture is painted at its size\n"
           "\n"
           "Other:\n"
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
           "not joined, or an --annotate or --show picture was not written; 2 for a\n"
           "usage error.\n"
           "\n"
           "Examples:\n"
           "  bzdecode label.png\n"
           "                print what the barcode in label.png holds\n"
           "  bzdecode --text *.png *.jpg\n"
           "                one line per picture: its name, then the text\n"
           "  bzdecode -r -j 0 --json scans/ > results.jsonl\n"
           "                every picture below scans/, one per core, as JSON Lines\n"
           "  bzdecode --max-symbols 0 --hex sheet.png\n"
           "                every barcode on a sheet, one numbered line each\n"
           "  bzdecode --annotate found.png photo.jpg\n"
           "                read photo.jpg and draw what was found into found.png\n"
           "  bzdecode --effort thorough --time-budget 5000 dim.jpg\n"
           "                look harder, for up to 5 seconds\n"
           "  find . -name '*.tif' | bzdecode --hex @-\n"
           "                the pictures named on standard input\n";
}

}  // namespace bzcli
