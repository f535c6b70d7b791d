// Writes the bundled sample pictures: PDF417 symbols encoded and drawn by
// libzint (through tests/support/zint_render.h), each as NAME.bmp with its
// payload as NAME.expected, plus README.md listing them.
//
// Usage: bzdecode_make_samples OUTDIR
#include <cstdio>
#include <string>
#include <vector>

#include "support/zint_render.h"

namespace {

// Larger samples would bloat the repository for no gain.
constexpr size_t kMaxSampleBytes = 100 * 1024;

// One sample's settings, filled by position in Samples(), so a new or moved field must be matched
// in every entry there; swapped neighbours of type int would still compile. The entry "text" reads
// 3 data columns, level 2, 8 bits per pixel, modules 3 pixels wide, rows 9 pixels high, a quiet
// zone of 2 modules and no tilt.
struct SampleSetting {
    const char* name;
    const char* description;
    std::string payload;
    int dataColumns;
    int ecLevel;
    int bitsPerPixel;
    int moduleWidth;
    int rowHeight;
    int quietZone;
    double tiltDegrees;
};

// Builds the payload byte by byte because a string made from a plain literal ends at its first
// zero byte; the "bytes" sample starts with 0x00 and would come out empty.
std::string Bytes(std::initializer_list<unsigned> values) {
    std::string out;
    for (unsigned v : values) out.push_back(static_cast<char>(v));
    return out;
}

// The order here is the order of the README rows. In "mixed" the literal is split after \x9F
// because a hex escape takes in every hex digit that follows, and the next letter is an e.
std::vector<SampleSetting> Samples() {
    return {
        {"text", "text: letters, digits, punctuation", "Hello, PDF417! Read at 3 px a module.",
         3, 2, 8, 3, 9, 2, 0.0},
        {"numeric", "44 digits (numeric compaction)",
         "31415926535897932384626433832795028841971693", 3, 2, 1, 3, 10, 2, 0.0},
        {"bytes", "binary bytes including 0x00 and 0xFF (byte compaction)",
         Bytes({0x00, 0xFF, 0x01, 0xFE, 0x7F, 0x80, 0x42, 0x5A, 0x00, 0x00, 0xC3, 0x28, 0xFF, 0xFF,
                0x0A, 0x0D, 0x1B, 0x9F, 0xA0, 0xE2, 0x82, 0xAC}),
         3, 3, 4, 4, 12, 2, 0.0},
        {"mixed", "UTF-8 text with a long digit run (text, numeric and byte compaction)",
         "Gr\xC3\xBC\xC3\x9F" "e aus K\xC3\xB6ln: order 12345678901234567 shipped\n", 4, 4, 8, 3,
         9, 2, 0.0},
        {"tilted", "text turned 8 degrees clockwise (grey edges from resampling)",
         "Tilted by eight degrees", 3, 3, 8, 3, 10, 3, 8.0},
        {"tilted_back", "text turned 5 degrees anticlockwise, 1 bit",
         "Five degrees the other way", 3, 3, 1, 4, 12, 3, -5.0},
    };
}

// Replaces the file's contents. Binary mode keeps 0x0A bytes from being translated on Windows,
// which the byte-for-byte comparison of the .expected files relies on.
bool WriteFile(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that it runs even after a short write. Its result counts too, since
    // buffered bytes may reach the disk, and fail to, only at the close.
    return std::fclose(file) == 0 && written;
}

// Makes one README table line. The cells must stay in the column order of kReadmeHead, and name
// and description go in unescaped, so a vertical bar in either would split a cell. The columns and
// rows come from the encoded symbol, not from the request.
std::string Row(const SampleSetting& sample, const bztest::ZintSymbol& symbol,
                const bztest::GreyPicture& picture, size_t fileSize) {
    // snprintf cuts a longer line at 511 characters, which would also lose the closing newline, so
    // descriptions have to stay short.
    char line[512];
    std::snprintf(line, sizeof line,
                  "| `%s.bmp` | %s | %zu | %d | %d x %d | %d | %d | %d | %d | %g | %d x %d | %zu |\n",
                  sample.name, sample.description, sample.payload.size(), sample.bitsPerPixel,
                  symbol.dataColumns, symbol.rows, sample.ecLevel, sample.moduleWidth, sample.rowHeight,
                  sample.quietZone, sample.tiltDegrees, picture.width, picture.height, fileSize);
    return line;
}

// Ends with the table's separator line, so the output of Row can be appended directly.
const char kReadmeHead[] =
    "# Sample pictures\n"
    "\n"
    "PDF417 symbols encoded and drawn by libzint, an encoder independent of this\n"
    "library, and stored as uncompressed BMP files. Each `NAME.bmp` has its payload\n"
    "beside it as `NAME.expected`, the raw bytes and nothing else, so that\n"
    "\n"
    "    bzdecode NAME.bmp | cmp - NAME.expected\n"
    "\n"
    "checks a decode byte for byte (the CTest `samples_decode` does this for all).\n"
    "Symbols are black on white. A module is the module width wide and a symbol\n"
    "row the row height high, both in pixels; the quiet zone is in modules.\n"
    "A tilt turns the symbol clockwise on screen for positive degrees.\n"
    "\n"
    "| file | content | bytes | bits per pixel | data columns x rows | error-correction level "
    "| module width | row height | quiet zone | tilt (degrees) | picture | file size |\n"
    "|---|---|---|---|---|---|---|---|---|---|---|---|\n";

const char kReadmeTail[] =
    "\n"
    "Regenerate them with `tools/samples/make_samples.sh` (it builds the target\n"
    "`bzdecode_make_samples` and runs it into this directory); the files depend\n"
    "only on the libzint version, since the drawing is deterministic.\n";

}  // namespace

// Returns 2 for wrong usage, 1 at the first sample or file that fails, and 0 when everything is
// written. OUTDIR must already exist, as fopen creates no directories. A failure midway leaves the
// files of earlier samples in place and the README untouched, because that is written last.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::string readme = kReadmeHead;
    // The vector returned by Samples() lives until the loop ends, so the references into it stay
    // valid.
    for (const SampleSetting& sample : Samples()) {
        bztest::SymbolRequest request;
        request.payload = sample.payload;
        request.dataColumns = sample.dataColumns;
        request.ecLevel = sample.ecLevel;
        bztest::ZintSymbol symbol;
        std::string error;
        if (!bztest::EncodePdf417(request, &symbol, &error)) {
            std::fprintf(stderr, "%s: libzint refused: %s\n", sample.name, error.c_str());
            return 1;
        }
        bztest::RenderOptions options;
        options.moduleWidth = sample.moduleWidth;
        options.rowHeight = sample.rowHeight;
        options.quietZone = sample.quietZone;
        options.tiltDegrees = sample.tiltDegrees;
        const bztest::GreyPicture picture = bztest::RenderSymbol(symbol, options);
        // The bit depth matters only here: the drawing is a grey picture whatever the sample asks
        // for.
        const std::vector<uint8_t> bmp = bztest::EncodeBmp(picture, sample.bitsPerPixel);
        // Checked before either file of the sample is written. The limit is 102400 bytes, and a
        // file of exactly that size passes.
        if (bmp.size() > kMaxSampleBytes) {
            std::fprintf(stderr, "%s: %zu bytes, more than %zu\n", sample.name, bmp.size(),
                         kMaxSampleBytes);
            return 1;
        }
        const std::string base = dir + "/" + sample.name;
        // The picture goes first; if it fails, the payload file is not attempted.
        if (!WriteFile(base + ".bmp", std::string(bmp.begin(), bmp.end())) ||
            !WriteFile(base + ".expected", sample.payload)) {
            std::fprintf(stderr, "%s: cannot write into %s\n", sample.name, dir.c_str());
            return 1;
        }
        readme += Row(sample, symbol, picture, bmp.size());
        std::printf("%s.bmp: %d x %d pixels, %zu bytes\n", sample.name, picture.width,
                    picture.height, bmp.size());
    }
    readme += kReadmeTail;
    if (!WriteFile(dir + "/README.md", readme)) {
        std::fprintf(stderr, "cannot write %s/README.md\n", dir.c_str());
        return 1;
    }
    return 0;
}
