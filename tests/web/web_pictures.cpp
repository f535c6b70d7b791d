// Pictures for the JavaScript package's tests, made with libzint through
// the test support, and what this machine's build reads in them.
//
//   bzdecode_web_pictures set OUTDIR PER_CATEGORY SEED
//       PER_CATEGORY seeded scenes of every read-rate category, each as a
//       binary PGM and an 8-bit BMP, and OUTDIR/native.txt: one line per
//       picture with the five functions' result on its pixels and on its
//       BMP file, and every field of the engine's results (no time budget,
//       so that a line depends on the picture alone). The package's
//       comparison (web/test/compare-native.mjs) writes the same lines from
//       the WebAssembly build. OUTDIR/truth.txt: each picture's category
//       and the payloads drawn in it (hex, comma-separated), for the
//       side-by-side benchmark (web/bench/side-by-side.mjs).
//   bzdecode_web_pictures page OUTDIR
//       the package's and the scanning page's test pictures (BMP and PGM:
//       upright, turned, photo, compact PDF417, MicroPDF417, an ECI
//       designator, a macro segment, none), OUTDIR/expected.json with each
//       one's payload (hex), outline and whether this build reads it, and
//       OUTDIR/camera.y4m, the upright picture as a video for the
//       browser's fake camera.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "api/hosts/engine_fields.h"
#include "bzdecode.h"
#include "bzreader.h"
#include "support/grey_picture.h"
#include "support/picture_reads.h"
#include "support/scene_render.h"
#include "support/zint_render.h"

namespace {

using bztest::Hex;

bool WritePgm(const bztest::GreyPicture& picture, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    std::fprintf(file, "P5\n%d %d\n255\n", picture.width, picture.height);
    const bool written = std::fwrite(picture.pixels.data(), 1, picture.pixels.size(), file) ==
                         picture.pixels.size();
    return std::fclose(file) == 0 && written;
}

// The line of one picture: the five functions on its pixels and on its
// BMP file, then the engine.
std::string ReferenceLine(const std::string& name, const bztest::GreyPicture& picture,
                          const std::string& bmpPath) {
    std::vector<uint8_t> copy = picture.pixels;
    const bztest::FiveFunctionsRead five = bztest::DecodeWithFiveFunctions(copy.data(), picture.width, picture.height);
    std::string line = name + "\tfive:" + std::to_string(five.code) + ":" + Hex(five.payload);
    BzBarImage record;
    BzPDF417Init(&record);
    const int load = BzLoadBmpfile(bmpPath.c_str(), &record);
    const int bmpCode = load == BzOk ? BzPDF417Decode(&record) : 0;
    line += "\tbmp:" + std::to_string(load) + ":" + std::to_string(bmpCode) + ":" +
            (bmpCode == BzOk ? Hex(record.data, static_cast<size_t>(record.dataLength)) : "");
    BzPDF417MemoryFree(&record);

    bzreader::GreyView view;
    view.data = picture.pixels.data();
    view.width = picture.width;
    view.height = picture.height;
    bzreader::Status status = bzreader::Status::NotFound;
    const std::vector<bzreader::ReadResult> results = bzreader::ReadAll(view, bzreader::ReadOptions(), &status);
    return line + "\t" + bztest::EngineFields(status, results);
}

int WriteSet(const std::string& directory, int perCategory, uint32_t seed) {
    const std::string listPath = directory + "/native.txt";
    FILE* list = std::fopen(listPath.c_str(), "w");
    if (list == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", listPath.c_str());
        return 1;
    }
    const std::string truthPath = directory + "/truth.txt";
    FILE* truth = std::fopen(truthPath.c_str(), "w");
    if (truth == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", truthPath.c_str());
        std::fclose(list);
        return 1;
    }
    int written = 0;
    for (bztest::SceneCategory category : bztest::AllSceneCategories()) {
        for (int i = 0; i < perCategory; ++i) {
            const bztest::Scene scene = bztest::MakeScene(category, bztest::SceneSeed(seed, category, i));
            char stem[96];
            std::snprintf(stem, sizeof stem, "%s_%02d", bztest::SceneCategoryName(category), i);
            const std::string base = directory + "/" + stem;
            if (!WritePgm(scene.picture, base + ".pgm") || !bztest::WriteBmp(scene.picture, 8, base + ".bmp")) {
                std::fprintf(stderr, "cannot write %s\n", base.c_str());
                std::fclose(list);
                std::fclose(truth);
                return 1;
            }
            std::fprintf(list, "%s\n", ReferenceLine(stem, scene.picture, base + ".bmp").c_str());
            std::string payloads;
            // Only the symbols on the picture written: a macro file's other
            // pictures are not in the set.
            for (const bztest::TrueSymbol& symbol : scene.symbols)
                if (symbol.picture == 0) payloads += (payloads.empty() ? "" : ",") + Hex(symbol.payload);
            std::fprintf(truth, "%s\t%s\t%s\n", stem, bztest::SceneCategoryName(category), payloads.c_str());
            ++written;
        }
    }
    if ((std::fclose(list) != 0) | (std::fclose(truth) != 0)) return 1;
    std::printf("wrote %d pictures and their native results to %s\n", written, directory.c_str());
    return 0;
}

// ---- The scanning page's pictures ------------------------------------------

struct PagePicture {
    std::string name;
    bztest::GreyPicture picture;
    std::string payload;   // empty: nothing to read
    bztest::Quad corners;  // where the symbol is (top-left first)
};

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        if (c < 0x20 || c >= 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// A symbol of the family drawn on a canvas of its own at the placement.
bool Place(const std::string& name, bztest::ZintFamily family, const std::string& payload,
           int columns, double angle, double perspective, double moduleWidth, int eci,
           bool macro, PagePicture* out, std::string* error) {
    bztest::SymbolRequest request;
    request.payload = payload;
    request.family = family;
    request.dataColumns = columns;
    request.eci = eci;
    if (macro) {
        // Segment 2 of 3 (libzint counts from 1): index 1 when read.
        request.appendIndex = 2;
        request.appendCount = 3;
        request.appendId = "17";
    }
    bztest::ZintSymbol symbol;
    if (!bztest::EncodePdf417(request, &symbol, error)) return false;
    const bztest::ModuleGrid grid = bztest::GridOf(symbol, 3.0);
    bztest::SceneCanvas canvas(640, 480, 235);
    bztest::Placement placement;
    placement.centerX = 320;
    placement.centerY = 240;
    placement.moduleWidth = moduleWidth;
    placement.angleDegrees = angle;
    placement.perspective = perspective;
    placement.quietZone = 2;
    bztest::SceneRandom random(20270104u + static_cast<uint32_t>(name.size()));
    out->name = name;
    out->corners = canvas.Draw(grid, placement, 20, 250, random);
    if (name == "photo") canvas.AddNoise(24, random);
    out->picture = canvas.picture();
    out->payload = payload;
    return true;
}

// The picture as a YUV4MPEG2 video of a few identical frames (4:2:0, the
// chroma planes grey), which the browser's fake camera plays in a loop.
bool WriteY4m(const bztest::GreyPicture& picture, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const int width = picture.width & ~1;
    const int height = picture.height & ~1;
    std::fprintf(file, "YUV4MPEG2 W%d H%d F10:1 Ip A1:1 C420jpeg\n", width, height);
    const std::vector<uint8_t> chroma(static_cast<size_t>(width / 2) * (height / 2), 128);
    bool written = true;
    for (int frame = 0; frame < 5; ++frame) {
        std::fputs("FRAME\n", file);
        for (int y = 0; y < height; ++y)
            written &= std::fwrite(&picture.pixels[static_cast<size_t>(y) * picture.width], 1,
                                   static_cast<size_t>(width), file) == static_cast<size_t>(width);
        written &= std::fwrite(chroma.data(), 1, chroma.size(), file) == chroma.size();
        written &= std::fwrite(chroma.data(), 1, chroma.size(), file) == chroma.size();
    }
    return std::fclose(file) == 0 && written;
}

int WritePage(const std::string& directory) {
    struct Plan {
        const char* name;
        bztest::ZintFamily family;
        const char* payload;
        int columns;
        double angle, perspective, module;
        int eci;
        bool macro;
    };
    const Plan plans[] = {
        {"upright", bztest::ZintFamily::Pdf417, "BOARDING PASS M1DOE/JANE EABC123 LHRJFK 0117", 4, 0, 0, 3, 0, false},
        {"turned", bztest::ZintFamily::Pdf417, "Turned by 120 degrees, read all the same", 3, 120, 0, 3, 0, false},
        {"photo", bztest::ZintFamily::Pdf417, "Seen through a camera: keystone and noise", 3, 12, 0.06, 3, 0, false},
        {"compact", bztest::ZintFamily::Compact, "Compact PDF417 symbol", 3, 0, 0, 3, 0, false},
        {"micro", bztest::ZintFamily::Micro, "MicroPDF417", 2, 0, 0, 4, 0, false},
        // Cyrillic in ISO 8859-5 (ECI 7): text only through the designator.
        {"eci", bztest::ZintFamily::Pdf417, "\xbf\xe0\xd8\xd2\xd5\xe2 PDF417", 3, 0, 0, 3, 7, false},
        {"macro", bztest::ZintFamily::Pdf417, "Segment two of three", 3, -8, 0, 3, 0, true},
    };
    std::vector<PagePicture> pictures;
    for (const Plan& plan : plans) {
        PagePicture picture;
        std::string error;
        if (!Place(plan.name, plan.family, plan.payload, plan.columns, plan.angle, plan.perspective,
                   plan.module, plan.eci, plan.macro, &picture, &error)) {
            std::fprintf(stderr, "%s: %s\n", plan.name, error.c_str());
            return 1;
        }
        pictures.push_back(picture);
    }
    PagePicture none;
    none.name = "none";
    none.picture = bztest::MakeScene(bztest::SceneCategory::NoSymbolText, 7).picture;
    pictures.push_back(none);

    std::string json = "{\n";
    for (size_t i = 0; i < pictures.size(); ++i) {
        const PagePicture& p = pictures[i];
        if (!bztest::WriteBmp(p.picture, 8, directory + "/" + p.name + ".bmp") ||
            !WritePgm(p.picture, directory + "/" + p.name + ".pgm")) {
            std::fprintf(stderr, "cannot write %s/%s.bmp\n", directory.c_str(), p.name.c_str());
            return 1;
        }
        bzreader::GreyView view;
        view.data = p.picture.pixels.data();
        view.width = p.picture.width;
        view.height = p.picture.height;
        const bzreader::ReadResult read = bzreader::Read(view);
        const bool readHere = read.status == bzreader::Status::Ok &&
                              std::string(read.payload.begin(), read.payload.end()) == p.payload;
        json += "  " + JsonString(p.name) + ": {\"payloadHex\": " + (p.payload.empty() ? "null" : JsonString(Hex(p.payload))) +
                ", \"width\": " + std::to_string(p.picture.width) + ", \"height\": " +
                std::to_string(p.picture.height) + ", \"readNatively\": " + (readHere ? "true" : "false") +
                ", \"corners\": [";
        for (int k = 0; k < 4; ++k) {
            char point[64];
            std::snprintf(point, sizeof point, "%s[%.2f, %.2f]", k ? ", " : "", p.corners.corners[k].x,
                          p.corners.corners[k].y);
            json += point;
        }
        json += std::string("]}") + (i + 1 < pictures.size() ? "," : "") + "\n";
    }
    json += "}\n";
    FILE* file = std::fopen((directory + "/expected.json").c_str(), "w");
    if (file == nullptr || std::fputs(json.c_str(), file) < 0 || std::fclose(file) != 0) return 1;
    if (!WriteY4m(pictures[0].picture, directory + "/camera.y4m")) return 1;
    std::printf("wrote %zu page pictures and camera.y4m to %s\n", pictures.size(), directory.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], "set") == 0)
        return WriteSet(argv[2], std::atoi(argv[3]), static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)));
    if (argc == 3 && std::strcmp(argv[1], "page") == 0) return WritePage(argv[2]);
    std::fprintf(stderr,
                 "usage: bzdecode_web_pictures set OUTDIR PER_CATEGORY SEED\n"
                 "       bzdecode_web_pictures page OUTDIR\n");
    return 2;
}
