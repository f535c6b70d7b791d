// The engine section: the reader engine beside zxing-cpp 1.4 (its default
// setting and its fast one) on the scenes of every read-rate category
// (AllSceneCategories(), so a category added there is measured here too)
// and on large photos of 4, 9, 16 and 24 MP, half of them without a
// symbol. Per set of pictures: the median of the per-picture time ratios
// engine / zxing-cpp over the pictures both read, over those with a symbol
// neither reads and over those without a symbol, and the engine's worst
// time per megapixel against the bound of 25 ms per MP + 2 ms; then read
// rate and time for each effort, and the engine's throughput on N threads.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "peer_bench.h"
#include "peer_engine_readers.h"

namespace bzbench {

namespace {

// The bound the engine's slowest picture is held to at its default effort.
constexpr double kBoundMsPerMegapixel = 25.0;
constexpr double kBoundMs = 2.0;
// Where the readers sit in AllReaders(): the engine's three efforts, then
// zxing-cpp's two settings where the build found it.
constexpr size_t kEngineFast = 0, kEngineNormal = 1, kZxingDefault = 3, kZxingFast = 4;

std::vector<SceneReader> AllReaders() {
    std::vector<SceneReader> readers = EngineReaders();
    for (const SceneReader& reader : ZxingSceneReaders()) readers.push_back(reader);
    return readers;
}

bool Several(bztest::SceneCategory category) { return category == bztest::SceneCategory::Several; }

// A set's pictures: a read-rate category or one size of large photo.
struct PictureSet {
    std::string name;
    bool isCategory;
    bztest::SceneCategory category;
    double megapixels;  // large photos
};

std::vector<PictureSet> PictureSets(const BenchOptions& options) {
    std::vector<PictureSet> sets;
    for (const bztest::SceneCategory category : bztest::AllSceneCategories())
        sets.push_back(PictureSet{bztest::SceneCategoryName(category), true, category, 0.0});
    for (const double mp : options.largeMegapixels) {
        char name[32];
        std::snprintf(name, sizeof name, "large-%gmp", mp);
        sets.push_back(PictureSet{name, false, bztest::SceneCategory::Photo, mp});
    }
    return sets;
}

int CountOf(const PictureSet& pictures, const BenchOptions& options) {
    return pictures.isCategory ? options.engineCount : options.largePerSize;
}

// Picture `index` of a set: the category's scene of the read-rate
// program's seeds, or a 4:3 photo of the set's size, every other one
// (odd indices) without a symbol.
bztest::Scene MakePicture(const PictureSet& pictures, int index, uint32_t seed) {
    if (pictures.isCategory) return bztest::MakeScene(pictures.category, bztest::SceneSeed(seed, pictures.category, index));
    const int width = static_cast<int>(std::lround(std::sqrt(pictures.megapixels * 1e6 * 4.0 / 3.0)));
    const int height = static_cast<int>(std::lround(width * 3.0 / 4.0));
    const uint32_t pictureSeed = bztest::SceneSeed(seed ^ 0x4C415247u, bztest::SceneCategory::Photo,
                                                   static_cast<int>(pictures.megapixels * 100) * 1000 + index);
    return bztest::MakeLargePhotoScene(pictureSeed, width, height, index % 2 == 0);
}

struct PictureTimes {
    std::string label;
    double megapixels;
    bool withSymbol;
    std::vector<SceneOutcome> byReader;  // in the order of AllReaders()
};

SceneOutcome TimedScene(const SceneReader& reader, const bztest::Scene& scene, bool several, int repeats) {
    std::vector<double> times;
    SceneOutcome first;
    for (int k = 0; k < std::max(1, repeats); ++k) {
        const SceneOutcome outcome = reader.read(scene, several);
        if (k == 0) first = outcome;
        times.push_back(outcome.milliseconds);
    }
    first.milliseconds = Median(times);
    return first;
}

double OverBound(const PictureTimes& p, size_t reader) {
    return p.byReader[reader].milliseconds / (kBoundMsPerMegapixel * p.megapixels + kBoundMs);
}

struct SetTimes {
    std::string name;
    std::vector<PictureTimes> pictures;
    int worst = -1;  // the picture the engine takes longest on for the bound, re-timed
};

SetTimes MeasureSet(const PictureSet& pictures, const BenchOptions& options, const std::vector<SceneReader>& readers) {
    SetTimes set{pictures.name, {}, -1};
    const bool several = pictures.isCategory && Several(pictures.category);
    const int count = CountOf(pictures, options);
    std::vector<bztest::Scene> scenes;
    for (int index = 0; index < count; ++index) {
        bztest::Scene scene = MakePicture(pictures, index, options.seed);
        if (scene.picture.pixels.empty()) continue;
        PictureTimes times;
        times.label = pictures.name + " #" + std::to_string(index);
        times.megapixels = Megapixels(scene.picture);
        times.withSymbol = !scene.symbols.empty();
        // The readers take turns on each picture, so that a burst of other
        // work on the machine falls on all of them alike.
        for (const SceneReader& reader : readers)
            times.byReader.push_back(TimedScene(reader, scene, several, options.engineRepeats));
        set.pictures.push_back(std::move(times));
        scenes.push_back(std::move(scene));
    }
    // The slowest for the bound, once more with the median of more runs.
    for (size_t i = 0; i < set.pictures.size(); ++i)
        if (set.worst < 0 || OverBound(set.pictures[i], kEngineNormal) >
                                 OverBound(set.pictures[static_cast<size_t>(set.worst)], kEngineNormal))
            set.worst = static_cast<int>(i);
    if (set.worst >= 0 && options.engineWorstRepeats > options.engineRepeats) {
        const size_t w = static_cast<size_t>(set.worst);
        set.pictures[w].byReader[kEngineNormal] =
            TimedScene(readers[kEngineNormal], scenes[w], several, options.engineWorstRepeats);
    }
    return set;
}

// The medians of the ratios reader `ours` / reader `peer` over the three
// kinds of picture.
struct Ratios {
    std::vector<double> both, neither, none;
};

Ratios RatiosOf(const std::vector<PictureTimes>& pictures, size_t ours, size_t peer) {
    Ratios r;
    for (const PictureTimes& p : pictures) {
        if (peer >= p.byReader.size() || !(p.byReader[peer].milliseconds > 0.0)) continue;
        const double ratio = p.byReader[ours].milliseconds / p.byReader[peer].milliseconds;
        const bool a = p.byReader[ours].read, b = p.byReader[peer].read;
        if (!p.withSymbol) r.none.push_back(ratio);
        else if (a && b) r.both.push_back(ratio);
        else if (!a && !b) r.neither.push_back(ratio);
    }
    return r;
}

std::string WithCount(const std::vector<double>& values) {
    if (values.empty()) return "-";
    return Figure(Median(values), 2) + " (" + std::to_string(values.size()) + ")";
}

int Reads(const std::vector<PictureTimes>& pictures, size_t reader) {
    int n = 0;
    for (const PictureTimes& p : pictures) n += reader < p.byReader.size() && p.byReader[reader].read;
    return n;
}

int Wrong(const std::vector<PictureTimes>& pictures, size_t reader) {
    int n = 0;
    for (const PictureTimes& p : pictures) n += reader < p.byReader.size() && p.byReader[reader].wrong;
    return n;
}

// The picture of the set with the engine's highest time over the bound.
const PictureTimes* WorstOf(const std::vector<PictureTimes>& pictures, size_t reader) {
    const PictureTimes* worst = nullptr;
    for (const PictureTimes& p : pictures)
        if (worst == nullptr || OverBound(p, reader) > OverBound(*worst, reader)) worst = &p;
    return worst;
}

void PrintSetRow(const std::string& name, const std::vector<PictureTimes>& pictures, size_t readers) {
    int withSymbol = 0;
    for (const PictureTimes& p : pictures) withSymbol += p.withSymbol;
    std::printf("| %s | %zu | %d | %d |", name.c_str(), pictures.size(), withSymbol, Reads(pictures, kEngineNormal));
    const bool peers = readers > kZxingFast;
    if (peers) {
        std::printf(" %d | %d |", Reads(pictures, kZxingDefault), Reads(pictures, kZxingFast));
        for (const size_t peer : {kZxingDefault, kZxingFast}) {
            const Ratios r = RatiosOf(pictures, kEngineNormal, peer);
            std::printf(" %s | %s | %s |", WithCount(r.both).c_str(), WithCount(r.neither).c_str(),
                        WithCount(r.none).c_str());
        }
    }
    const PictureTimes* worst = WorstOf(pictures, kEngineNormal);
    if (worst == nullptr) {
        std::printf(" - | - | - |\n");
        return;
    }
    std::printf(" %s | %s | %s (%.2f MP, %s ms) |\n",
                Figure(worst->byReader[kEngineNormal].milliseconds / worst->megapixels, 1).c_str(),
                Figure(OverBound(*worst, kEngineNormal), 2).c_str(), worst->label.c_str(), worst->megapixels,
                Figure(worst->byReader[kEngineNormal].milliseconds, 1).c_str());
}

void PrintEffortRow(const char* name, const std::vector<PictureTimes>& all, size_t reader, size_t readers) {
    int withSymbol = 0;
    std::vector<double> times;
    for (const PictureTimes& p : all) {
        withSymbol += p.withSymbol;
        times.push_back(p.byReader[reader].milliseconds);
    }
    const PictureTimes* worst = WorstOf(all, reader);
    std::printf("| %s | %d / %d (%.1f%%) | %d | %s |", name, Reads(all, reader), withSymbol,
                withSymbol > 0 ? 100.0 * Reads(all, reader) / withSymbol : 0.0, Wrong(all, reader),
                Figure(Median(times), 2).c_str());
    if (readers > kZxingFast) {
        const Ratios r = RatiosOf(all, reader, kZxingDefault);
        std::printf(" %s | %s | %s |", WithCount(r.both).c_str(), WithCount(r.neither).c_str(),
                    WithCount(r.none).c_str());
    }
    if (worst != nullptr)
        std::printf(" %s | %s (%s) |\n", Figure(worst->byReader[reader].milliseconds / worst->megapixels, 1).c_str(),
                    Figure(OverBound(*worst, reader), 2).c_str(), worst->label.c_str());
    else
        std::printf(" - | - |\n");
}

// Whether `name` is among the comma-separated `sets` (every set where
// that is empty).
bool Chosen(const std::string& sets, const std::string& name) {
    if (sets.empty()) return true;
    return ("," + sets + ",").find("," + name + ",") != std::string::npos;
}

// A line per picture: whether each reader read it and its time.
void PrintPictures(const std::vector<SetTimes>& sets, const std::vector<SceneReader>& readers) {
    std::printf("### Per picture\n\n| picture | MP | symbol |");
    for (const SceneReader& reader : readers) std::printf(" %s |", reader.name);
    std::printf("\n|---|---|---|");
    for (size_t r = 0; r < readers.size(); ++r) std::printf("---|");
    std::printf("\n");
    for (const SetTimes& set : sets)
        for (const PictureTimes& p : set.pictures) {
            std::printf("| %s | %.3f | %s |", p.label.c_str(), p.megapixels, p.withSymbol ? "yes" : "no");
            for (const SceneOutcome& o : p.byReader) std::printf(" %s %.3f |", o.read ? "read" : "-", o.milliseconds);
            std::printf("\n");
        }
    std::printf("\n");
}

}  // namespace

void PrintEngine(const BenchOptions& options) {
    const std::vector<SceneReader> readers = AllReaders();
    const bool peers = readers.size() > kZxingFast;
    std::vector<SetTimes> sets;
    for (const PictureSet& pictures : PictureSets(options)) {
        if (!Chosen(options.engineSets, pictures.name)) continue;
        sets.push_back(MeasureSet(pictures, options, readers));
        std::fprintf(stderr, "engine section: %s measured\n", pictures.name.c_str());
    }

    std::printf("### The reader engine beside zxing-cpp, per read-rate category and large photos\n\n");
    std::printf("Engine at Normal with its default budget, PDF417 and compact only; zxing-cpp PDF417 only, "
                "default (tryHarder, tryRotate, tryDownscale on) and fast (all three off). Times: median of "
                "%d reads; the worst picture of each set re-timed over %d. %d pictures per category, %d per "
                "large size (every other one without a symbol). Ratios: median of engine ms / zxing-cpp ms per "
                "picture (pictures).\n\n",
                options.engineRepeats, std::max(options.engineRepeats, options.engineWorstRepeats),
                options.engineCount, options.largePerSize);
    std::printf("| set | pictures | with a symbol | read by engine |");
    if (peers)
        std::printf(" read by zxing default | read by zxing fast | / default, both read | / default, neither "
                    "reads | / default, no symbol | / fast, both read | / fast, neither reads | / fast, no "
                    "symbol |");
    std::printf(" engine worst ms/MP | worst ms / (25 ms/MP + 2 ms) | worst picture |\n|---|---|---|---|");
    for (int c = 0; c < (peers ? 8 : 0) + 3; ++c) std::printf("---|");
    std::printf("\n");
    std::vector<PictureTimes> categories, large;
    for (const SetTimes& set : sets) {
        PrintSetRow(set.name, set.pictures, readers.size());
        std::vector<PictureTimes>& into = set.name.rfind("large-", 0) == 0 ? large : categories;
        into.insert(into.end(), set.pictures.begin(), set.pictures.end());
    }
    std::vector<PictureTimes> all = categories;
    all.insert(all.end(), large.begin(), large.end());
    PrintSetRow("**every category**", categories, readers.size());
    PrintSetRow("**large photos**", large, readers.size());
    PrintSetRow("**all**", all, readers.size());
    std::printf("\n");

    std::printf("### Read rate and time per effort, every picture above\n\n");
    std::printf("| reader | read (pictures with a symbol) | wrong or false positive | median ms |");
    if (peers) std::printf(" / zxing default, both read | neither reads | no symbol |");
    std::printf(" worst ms/MP | worst ms / (25 ms/MP + 2 ms) |\n|---|---|---|---|");
    for (int c = 0; c < (peers ? 3 : 0) + 2; ++c) std::printf("---|");
    std::printf("\n");
    for (size_t r = 0; r < readers.size(); ++r) PrintEffortRow(readers[r].name, all, r, readers.size());
    std::printf("\n");
    (void)kEngineFast;
    if (options.enginePerPicture) PrintPictures(sets, readers);

    // Throughput, one picture per thread at a time, on the medians
    // table's upright and tilted pictures.
    std::vector<Reader> pair = {{"engine", ReadWithEngine}};
#if defined(BZDECODE_HAVE_ZXING)
    pair.push_back({"zxing-cpp default", ReadWithZxingDefault});
#endif
    PrintThroughputOf(options, pair);
}

int ReadOnePicture(const BenchOptions& options, const std::string& set, int index, bool withBudget) {
    for (const PictureSet& pictures : PictureSets(options)) {
        if (pictures.name != set) continue;
        const bztest::Scene scene = MakePicture(pictures, index, options.seed);
        if (scene.picture.pixels.empty()) return 1;
        const SceneOutcome outcome =
            ReadSceneWithEngine(scene, pictures.isCategory && Several(pictures.category), bzreader::Effort::Normal, withBudget);
        std::printf("%s #%d: %d x %d, %s, %.2f ms\n", set.c_str(), index, scene.picture.width,
                    scene.picture.height, outcome.read ? "read" : "not read", outcome.milliseconds);
        return 0;
    }
    std::fprintf(stderr, "no set %s\n", set.c_str());
    return 2;
}

}  // namespace bzbench
