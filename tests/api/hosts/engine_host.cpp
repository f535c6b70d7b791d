// The reader engine on binary PGM pictures (8-bit, as the test pictures'
// program writes them), through the shipped engine library: one line per
// picture, its file name and every field of ReadAll's results with no time
// budget (tests/api/hosts/engine_fields.h), so that the lines of two builds
// (natively and on Windows, scripts/test-windows.sh) compare as text.
//
//   engine_host picture.pgm...
//
// Exit status 0 when every picture was loaded, 1 otherwise (a line
// "NAME\tload-failed" stands for the picture).
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "api/hosts/engine_fields.h"
#include "bzreader.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

struct Pgm {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
};

// The next decimal field of a PGM header, after white space and comments.
bool HeaderNumber(FILE* file, int32_t* value) {
    int c = std::fgetc(file);
    while (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#') {
        if (c == '#')
            while (c != '\n' && c != EOF) c = std::fgetc(file);
        c = std::fgetc(file);
    }
    int64_t number = 0;
    bool digits = false;
    for (; c >= '0' && c <= '9'; c = std::fgetc(file)) {
        number = number * 10 + (c - '0');
        if (number > 1000000) return false;
        digits = true;
    }
    *value = static_cast<int32_t>(number);
    return digits;  // the one white-space byte after the number is consumed
}

// P5 with maxval 255 and the whole raster, or false.
bool ReadPgm(const char* path, Pgm* pgm) {
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    int32_t maxval = 0;
    bool ok = std::fgetc(file) == 'P' && std::fgetc(file) == '5' && HeaderNumber(file, &pgm->width) &&
              HeaderNumber(file, &pgm->height) && HeaderNumber(file, &maxval) && maxval == 255 &&
              pgm->width > 0 && pgm->height > 0 &&
              static_cast<int64_t>(pgm->width) * pgm->height <= (int64_t{1} << 28);
    if (ok) {
        pgm->pixels.resize(static_cast<size_t>(pgm->width) * static_cast<size_t>(pgm->height));
        ok = std::fread(pgm->pixels.data(), 1, pgm->pixels.size(), file) == pgm->pixels.size();
    }
    std::fclose(file);
    return ok;
}

// The name without its folders, so that lines compare wherever the
// pictures are.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    // Lines end in "\n" alone, as natively, so that outputs compare byte for byte.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        Pgm pgm;
        std::string line = BaseName(argv[i]);
        if (!ReadPgm(argv[i], &pgm)) {
            line += "\tload-failed";
            status = 1;
        } else {
            bzreader::GreyView view;
            view.data = pgm.pixels.data();
            view.width = pgm.width;
            view.height = pgm.height;
            bzreader::Status read = bzreader::Status::NotFound;
            const std::vector<bzreader::ReadResult> results = bzreader::ReadAll(view, bzreader::ReadOptions(), &read);
            line += "\t" + bztest::EngineFields(read, results);
        }
        std::printf("%s\n", line.c_str());
    }
    return status;
}
