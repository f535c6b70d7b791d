#include "options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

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

}  // namespace

bool ParseArguments(int argc, const char* const* argv, ReaderOptions* options, std::string* error) {
    *options = ReaderOptions();
    bool hex = false, json = false, scaleGiven = false, optionsEnded = false;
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
        } else if (arg == "--decoder-only") {
            options->decoderOnly = true;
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
        *error = "no FILE given";
        return false;
    }
    return true;
}

std::string HelpText() {
    return "Usage: bzdecode [--decoder-only] [--hex | --json] FILE...\n"
           "       bzdecode --show OUT.bmp [--scale S] FILE\n"
           "\n"
           "Reads the PDF417 barcode in each picture FILE and prints its payload.\n"
           "The reader engine reads symbols at any angle, in perspective, with 3 rows\n"
           "and light on dark; --decoder-only uses the five-function decoder alone\n"
           "(for a BMP file exactly BzLoadBmpfile, then BzPDF417Decode).\n"
           "BMP files (1, 4 or 8 bits per pixel, uncompressed; recognised by their\n"
           "\"BM\" signature, not by the name) go through the library's own loader;\n"
#ifdef _WIN32
           "PNG, JPEG, GIF and TIFF pictures are read as grey through the Windows\n"
           "Imaging Component, binary PGM (P5) pictures by the reader itself.\n"
#else
           "PNG, JPEG and binary PGM (P5) pictures are read as grey through stb_image.\n"
#endif
           "\n"
           "Output:\n"
           "  (default)     the payload's raw bytes, exactly as decoded, nothing added;\n"
           "                several FILEs give their payloads back to back\n"
           "  --hex         one line per decoded FILE: the payload as lowercase hex;\n"
           "                with several FILEs each line starts with \"FILE: \"\n"
           "  --json        JSON Lines: one JSON object per FILE, one per line, with\n"
           "                \"file\", \"result\" (the library's result code), \"name\"\n"
           "                (e.g. \"BzOk\", \"BzNotDecoded\", \"BzErrFileOpen\"), \"message\",\n"
           "                \"length\", \"hex\" (the payload as lowercase hex), \"text\"\n"
           "                (the payload as a string when it is valid UTF-8, else null)\n"
           "                and \"milliseconds\" (decode time, null when no decode ran);\n"
           "                when the engine read the symbol also \"path\" (\"decoder\" or\n"
           "                \"engine\"), \"corners\" ([x, y] from top-left, clockwise),\n"
           "                \"rows\", \"dataColumns\", \"ecLevel\", \"eci\" and \"macro\".\n"
           "                Bytes of a file name that are not UTF-8 appear as \\u00XX.\n"
           "\n"
           "Painting:\n"
           "  --show OUT.bmp  paint FILE through the library's display into a white\n"
           "                  raster and write it as a 24-bit BMP; nothing is decoded\n"
           "  --scale S       scale of the painting (default 1); the raster is\n"
           "                  width x S by height x S pixels, each truncated; when\n"
           "                  either truncates to 0 the picture is painted at its size\n"
           "\n"
           "  -h, --help    print this help and exit\n"
           "  --version     print the version and exit\n"
           "  --            treat every later argument as a FILE\n"
           "\n"
           "Every failure is explained on standard error.\n"
           "Exit status: 0 when every FILE was decoded (or painted), 1 when any was\n"
           "not, 2 for a usage error.\n";
}

}  // namespace bzcli
