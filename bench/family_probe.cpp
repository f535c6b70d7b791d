// A probe of the read-rate scenes that the engine misses: for a category,
// the pictures whose symbols are not all read exactly, with what each holds;
// for one picture, what the locator fitted on each polarity and what the
// grid reader made of each frame (layout, erasures, codewords read other
// than libzint's, on the lines, the module grid and the averaged rows).
//
//   bzdecode_family_probe list CATEGORY [COUNT] [SEED]
//   bzdecode_family_probe dump CATEGORY INDEX [SEED] [out.pgm]
//   bzdecode_family_probe show CATEGORY INDEX SEED
//   bzdecode_family_probe share CATEGORY [COUNT]   short-run share, fine crossings
//   bzdecode_family_probe photo CATEGORY [SEED]     a 4 MP photo without a symbol, timed
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bzreader.h"
#include "core/grey_view.h"
#include "reader/binarize.h"
#include "reader/binary_views.h"
#include "reader/grid_read.h"
#include "reader/locate.h"
#include "reader/upsample.h"
#include "reader/fine_texture.h"
#include "reader/fine_guard.h"
#include "reader/symbol_read.h"
#include "ecc/erasure_correction.h"
#include "sampling/codeword_table.h"
#include "support/picture_reads.h"
#include "support/scene_render.h"
#include "support/zint_render.h"

namespace {

bool CategoryNamed(const char* name, bztest::SceneCategory* category) {
    for (bztest::SceneCategory c : bztest::AllSceneCategories())
        if (std::strcmp(bztest::SceneCategoryName(c), name) == 0) {
            *category = c;
            return true;
        }
    return false;
}

std::vector<bzreader::ReadResult> ReadScene(const bztest::Scene& scene, bool single) {
    const bzreader::GreyView view = bztest::ViewOf(scene.picture);
    bzreader::ReadOptions options;
    options.timeBudgetMs = bzreader::DefaultTimeBudgetMs(view.width, view.height);
    std::vector<bzreader::ReadResult> results;
    if (single) results.push_back(bzreader::Read(view, options));
    else results = bzreader::ReadAll(view, options);
    std::vector<bzreader::ReadResult> ok;
    for (auto& r : results)
        if (r.status == bzreader::Status::Ok) ok.push_back(r);
    return ok;
}

void Describe(const bztest::TrueSymbol& s) {
    std::printf("    %d rows %d cols L%d, %.2f px, %.1f deg, qz %d, %s\n", s.rows, s.dataColumns, s.ecLevel,
                s.moduleWidth, s.angleDegrees, s.quietZone, s.oneBit ? "1-bit" : "grey");
}

int List(bztest::SceneCategory category, int count, uint32_t seed) {
    const bool single = bztest::SceneCategoryHasOneSymbol(category);
    int missed = 0, total = 0;
    for (int i = 0; i < count; ++i) {
        const bztest::Scene scene = bztest::MakeScene(category, bztest::SceneSeed(seed, category, i));
        if (scene.picture.pixels.empty()) continue;
        std::vector<bzreader::ReadResult> read = ReadScene(scene, single);
        std::vector<std::string> payloads;
        for (auto& r : read) payloads.emplace_back(r.payload.begin(), r.payload.end());
        const bztest::ReadScore score = bztest::ScoreReads(scene, payloads);
        total += static_cast<int>(scene.symbols.size());
        if (score.exact == static_cast<int>(scene.symbols.size()) && score.wrong == 0) continue;
        missed += static_cast<int>(scene.symbols.size()) - score.exact;
        std::printf("picture %d: %d x %d, read %d of %zu, %d wrong\n", i, scene.picture.width,
                    scene.picture.height, score.exact, scene.symbols.size(), score.wrong);
        for (const bztest::TrueSymbol& s : scene.symbols) {
            bool got = false;
            for (auto& p : payloads) got = got || p == s.payload;
            std::printf("  %s", got ? "read  " : "MISSED");
            Describe(s);
        }
    }
    std::printf("missed %d of %d\n", missed, total);
    return 0;
}

void WritePgm(const bztest::GreyPicture& picture, const char* path) {
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P5\n%d %d\n255\n", picture.width, picture.height);
    std::fwrite(picture.pixels.data(), 1, picture.pixels.size(), f);
    std::fclose(f);
}

// truthCodewords: the data codewords of the symbol (row-major) where
// libzint encodes its payload as the scene did, else empty; the cells read
// otherwise are listed.
void DumpFrames(bz::GreyView grey, const bz::engine::BinaryImage& binary, const char* what,
                int directions, int spacing, const std::vector<int32_t>& truthCodewords) {
    const bz::engine::Budget budget(0.0);
    using namespace bz::engine;
    LocateOptions options;
    options.scanDirections = directions;
    options.lineSpacing = spacing;
    LocateStats stats;
    const std::vector<SymbolFrame> frames = LocateSymbols(binary, options, &stats);
    std::printf("  %s %d dirs/%d px: %d hits, %d edges, %d pairs, %zu frames, %zu lone edges\n", what,
                directions, spacing, stats.hits, stats.edges, stats.pairs, frames.size(),
                stats.loneEdges.size());
    for (const LoneEdge& e : stats.loneEdges)
        std::printf("    lone %s (%.1f,%.1f)-(%.1f,%.1f) module %.2f hits %d\n",
                    e.kind == kStartGuard ? "start" : "stop", e.top.x, e.top.y, e.bottom.x, e.bottom.y,
                    e.module, e.hits);
    for (const SymbolFrame& f : frames) {
        const Quad& q = f.corners;
        std::printf("    frame (%.1f,%.1f) (%.1f,%.1f) (%.1f,%.1f) (%.1f,%.1f) module %.2f%s\n", q.topLeft.x,
                    q.topLeft.y, q.topRight.x, q.topRight.y, q.bottomRight.x, q.bottomRight.y,
                    q.bottomLeft.x, q.bottomLeft.y, f.moduleWidth, f.hasMended ? " mended" : "");
        bzreader::ReadResult result;
        bool backward = false;
        std::printf("      ReadFrame: %s\n", ReadFrame(grey, binary, f, budget, &result, &backward) ? "READ" : "fails");
        std::printf("      ReadFrameAveraged: %s\n",
                    ReadFrameAveraged(grey, binary, f, budget, &result, &backward) ? "READ" : "fails");
        for (const double lineSpacing : {2.0, 1.0}) {
            for (const int mode : {0, 1, 2}) {
                const bool onGrid = mode > 0;
                CodewordGrid grid;
                GridShape shape;
                shape.onModuleGrid = onGrid;
                shape.averageRows = mode == 2;
                const bool ok = ReadCodewordGrid(grey, binary, f, &grid, lineSpacing, nullptr, shape);
                int erasures = 0;
                for (int32_t c : grid.codewords) erasures += c == 929;
                std::vector<uint32_t> cw(grid.codewords.begin(), grid.codewords.end());
                std::vector<int32_t> erased;
                for (size_t i = 0; i < cw.size(); ++i)
                    if (cw[i] == 929) erased.push_back(static_cast<int32_t>(i)), cw[i] = 0;
                bz::CorrectionOutcome outcome;
                if (ok && grid.ecLevel >= 0) outcome = bz::CorrectWithErasures(&cw, 2 << grid.ecLevel, erased);
                std::printf("      spacing %.0f%s: %s rows %d cols %d level %d, %d of %zu erased, lines f%d b%d: %s %d errors\n",
                            lineSpacing, mode == 2 ? " averaged" : onGrid ? " grid" : "", ok ? "grid" : "NO GRID", grid.rows,
                            grid.dataColumns, grid.ecLevel, erasures, grid.codewords.size(), grid.forwardLines,
                            grid.backwardLines, outcome.accepted ? "CORRECTED" : "not corrected", outcome.errors);
                if (ok && truthCodewords.size() == grid.codewords.size()) {
                    std::printf("        wrong cells:");
                    for (size_t i = 0; i < grid.codewords.size(); ++i)
                        if (grid.codewords[i] != 929 && grid.codewords[i] != truthCodewords[i])
                            std::printf(" r%zu c%zu", i / grid.dataColumns, i % grid.dataColumns);
                    std::printf("\n");
                }
            }
        }
    }
}

int Dump(bztest::SceneCategory category, int index, uint32_t seed, const char* pgm) {
    const bztest::Scene scene = bztest::MakeScene(category, bztest::SceneSeed(seed, category, index));
    if (scene.picture.pixels.empty()) return 1;
    if (pgm != nullptr) WritePgm(scene.picture, pgm);
    std::printf("picture %d x %d\n", scene.picture.width, scene.picture.height);
    for (const bztest::TrueSymbol& s : scene.symbols) {
        Describe(s);
        std::printf("      corners");
        for (const auto& c : s.corners.corners) std::printf(" (%.1f,%.1f)", c.x, c.y);
        std::printf("\n");
    }
    std::vector<int32_t> truthCodewords;
    if (scene.symbols.size() == 1 && scene.symbols[0].format == bztest::ZintFamily::Pdf417) {
        const bztest::TrueSymbol& s = scene.symbols[0];
        bztest::SymbolRequest request;
        request.payload = s.payload;
        request.dataColumns = s.dataColumns;
        request.ecLevel = s.ecLevel;
        request.rows = s.rows;
        bztest::ZintSymbol symbol;
        std::string error;
        if (bztest::EncodePdf417(request, &symbol, &error) && symbol.rows == s.rows) {
            const std::vector<int32_t> patterns = bztest::PatternMatrix(symbol);
            const int stride = symbol.dataColumns + 4;
            for (int r = 0; r < symbol.rows; ++r)
                for (int k = 2; k < stride - 2; ++k)
                    truthCodewords.push_back(bz::FindCodeword(r % 3, patterns[static_cast<size_t>(r * stride + k)]));
        }
    }
    const bz::GreyView grey{scene.picture.pixels.data(), scene.picture.width, scene.picture.height,
                            scene.picture.width};
    bz::engine::BinaryViews views(grey, bz::engine::kBlockBinarizer);
    for (const bool light : {false, true}) {
        const bz::engine::BinaryImage& binary = views.Of(light);
        DumpFrames(grey, binary, light ? "light" : "dark", 4, 4, truthCodewords);
        DumpFrames(grey, binary, light ? "light" : "dark", 36, 2, truthCodewords);
    }
    const bz::engine::OwnedPicture twice = bz::engine::UpsampleTwice(grey);
    if (twice.width > 0) {
        bz::engine::BinaryViews big(twice.view(), bz::engine::kBlockBinarizer);
        DumpFrames(twice.view(), big.Of(false), "twice dark", 4, 4, truthCodewords);
        DumpFrames(twice.view(), big.Of(false), "twice dark", 36, 2, truthCodewords);
    }
    std::vector<bzreader::ReadResult> read = ReadScene(scene, bztest::SceneCategoryHasOneSymbol(category));
    for (auto& r : read)
        std::printf("  read %d rows %d cols path %d corners (%.1f,%.1f) (%.1f,%.1f)\n", r.rows, r.dataColumns,
                    static_cast<int>(r.path), r.corners[0].x, r.corners[0].y, r.corners[2].x, r.corners[2].y);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bztest::SceneCategory category;
    if (argc < 3 || !CategoryNamed(argv[2], &category)) {
        std::fprintf(stderr, "usage: %s list|dump CATEGORY ...\n", argv[0]);
        return 2;
    }
    if (std::strcmp(argv[1], "list") == 0)
        return List(category, argc > 3 ? std::atoi(argv[3]) : 100,
                    argc > 4 ? static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 1u);
    if (std::strcmp(argv[1], "photo") == 0) {
        // A 4 MP photo without a symbol: the coarse scan with and without
        // the fine crossings noted, in turn, and the whole read.
        const bztest::Scene scene = bztest::MakeLargePhotoScene(argc > 3 ? std::atoi(argv[3]) : 1, 2309, 1732, false);
        const bz::GreyView grey{scene.picture.pixels.data(), scene.picture.width, scene.picture.height,
                                scene.picture.width};
        bz::engine::BinaryViews views(grey, bz::engine::kBlockBinarizer);
        const bz::engine::BinaryImage& bars = views.Of(false);
        std::vector<double> ms[2];
        bool agree = false;
        for (int rep = 0; rep < 21; ++rep)
            for (int note = 0; note < 2; ++note) {
                bz::engine::LocateOptions options;
                options.scanDirections = 4;
                options.lineSpacing = 4;
                options.noteFineCrossings = note == 1;
                std::vector<bz::engine::SymbolFrame> frames[2];
                bz::engine::LocateStats stats[2];
                const auto t0 = std::chrono::steady_clock::now();
                bz::engine::LocateBothPolarities(bars, options, frames, stats);
                ms[note].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
                agree = agree || bz::engine::FineStartsAgree(stats[0].fineCrossings);
            }
        for (auto& v : ms) std::sort(v.begin(), v.end());
        std::vector<double> read;
        for (int rep = 0; rep < 7; ++rep) {
            const auto t0 = std::chrono::steady_clock::now();
            ReadScene(scene, true);
            read.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(read.begin(), read.end());
        std::printf("%d x %d: coarse scan %.3f ms, with fine crossings %.3f ms (medians of 21); crossings agree %d; "
                    "read %.2f ms (median of 7)\n",
                    grey.width, grey.height, ms[0][10], ms[1][10], agree ? 1 : 0, read[3]);
        return 0;
    }
    if (std::strcmp(argv[1], "share") == 0) {
        const int count = argc > 3 ? std::atoi(argv[3]) : 100;
        for (int i = 0; i < count; ++i) {
            const bztest::Scene scene = bztest::MakeScene(category, bztest::SceneSeed(1u, category, i));
            if (scene.picture.pixels.empty()) continue;
            const bz::GreyView grey{scene.picture.pixels.data(), scene.picture.width, scene.picture.height,
                                    scene.picture.width};
            bz::engine::BinaryViews views(grey, bz::engine::kBlockBinarizer);
            bz::engine::LocateOptions options;
            options.scanDirections = 4;
            options.lineSpacing = 4;
            options.noteFineCrossings = true;
            std::vector<bz::engine::SymbolFrame> frames[2];
            bz::engine::LocateStats stats[2];
            bz::engine::LocateBothPolarities(views.Of(false), options, frames, stats);
            std::printf("%d %d x %d = %d share %.3f sign %d %d crossings %zu %zu\n", i, grey.width, grey.height,
                        grey.width * grey.height, bz::engine::ShortRunShare(views.Of(false)),
                        bz::engine::FineStartsAgree(stats[0].fineCrossings) ? 1 : 0,
                        bz::engine::FineStartsAgree(stats[1].fineCrossings) ? 1 : 0, stats[0].fineCrossings.size(),
                        stats[1].fineCrossings.size());
        }
        return 0;
    }
    if (std::strcmp(argv[1], "show") == 0 && argc > 4) {
        const bztest::Scene scene = bztest::MakeScene(
            category, bztest::SceneSeed(static_cast<uint32_t>(std::atoi(argv[4])), category, std::atoi(argv[3])));
        for (const bztest::TrueSymbol& s : scene.symbols) {
            Describe(s);
            for (const auto& c : s.corners.corners) std::printf(" (%.1f,%.1f)", c.x, c.y);
            std::printf("\n");
        }
        for (auto& r : ReadScene(scene, true)) {
            std::printf("read %d rows %d cols %d corrected %d erasures path %d:", r.rows, r.dataColumns,
                        r.codewordsCorrected, r.erasures, static_cast<int>(r.path));
            for (const auto& c : r.corners) std::printf(" (%.1f,%.1f)", c.x, c.y);
            std::printf("\n");
        }
        return 0;
    }
    if (std::strcmp(argv[1], "dump") == 0 && argc > 3)
        return Dump(category, std::atoi(argv[3]), argc > 4 ? static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)) : 1u,
                    argc > 5 ? argv[5] : nullptr);
    return 2;
}
