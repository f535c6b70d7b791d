// Read rates on seeded scenes: for every category of tests/support's scene
// generator, COUNT pictures are read by the reader engine (bzreader), by
// the decoder (BzPDF417Decode on the whole picture) and, when the build
// found it, by zxing-cpp (PDF417, and MicroPDF417 where the scene holds it
// and zxing-cpp has it, which 1.4 does not; tryHarder and tryRotate on).
//
//   bzdecode_read_rate [--count N] [--seed S] [--category NAME] [--json]
//                      [--no-engine] [--no-decoder] [--no-zxing] [--show-wrong]
//                      [--time-budget MS|default] [--jobs N] [--per-picture]
//
// Per category and reader: symbols read exactly (payload bytes equal),
// wrong payloads (bytes that match no symbol of the picture), false
// positives (bytes from a picture without a symbol), and the median time
// per picture, over all pictures and over the pictures every reader read
// something of exactly; for the engine also the median of the worst corner
// error of each symbol it read, in module widths. Medians of nothing are
// shown as "-" (in JSON as -1).
// The engine reads single-symbol pictures with Read and the others with
// ReadAll; zxing-cpp likewise with ReadBarcode and ReadBarcodes.
// A payload counts as read exactly only in the format the truth names
// (compact PDF417 or MicroPDF417 reported as PDF417 is wrong); zxing-cpp
// calls compact PDF417 PDF417, so its PDF417 stands for either, and the
// decoder names no format. The family's categories (compact ... macro-file)
// mix upright, turned and photographed pictures; a macro-file scene holds
// one file over one or more pictures, every one of them read, and the
// "files joined" column counts the files that bzreader::MergeSequence (for
// zxing-cpp its MergeStructuredAppendSequences) joined to their bytes
// exactly.
// The photo-like categories (light fall-off, blur, Gaussian noise, JPEG,
// a cluttered ground, all of them at once, modules of 1.2 to 2 pixels and
// damage the error correction can mend) hold one symbol each, like the
// geometric ones; --show-wrong gives, for the damaged ones, how many
// codewords the damage touched.
// --time-budget gives the engine's reads a budget ("default": the one the
// tool and the Python module use); --jobs N reads N pictures at once (the
// decoder's calls one at a time, as its contract asks), to see whether a
// budget changes any read on a loaded machine; --per-picture prints, per
// picture, the payloads each reader read (as hex, sorted), for comparing
// two runs line by line.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bzdecode.h"
#include "bzreader.h"
#include "support/picture_reads.h"
#include "support/scene_render.h"

#if defined(BZDECODE_HAVE_ZXING)
// The newer text() type; this program reads bytes() only.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#include <ZXing/ZXVersion.h>
// MicroPDF417 came to zxing-cpp in its 3 releases.
#if ZXING_VERSION_MAJOR >= 3
#define BZDECODE_ZXING_HAS_MICROPDF417 1
#endif
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Reading {
    std::vector<std::string> payloads;
    // What format each payload may be (bztest::FamilyFlag values).
    std::vector<uint32_t> formats;
    // Of a scene with macro files: how many of them the reader's merge
    // joined to their bytes exactly, and how many it joined to other bytes.
    bool joins = false;  // the reader joins files at all (the decoder does not)
    int filesJoined = 0;
    int wrongJoins = 0;
    // The engine's corners of each payload (top-left, top-right,
    // bottom-right, bottom-left); empty for the other readers.
    std::vector<std::vector<bztest::ScenePoint>> corners;
    double milliseconds = 0.0;
};

std::vector<bztest::ScenePoint> CornersOf(const bzreader::ReadResult& result) {
    std::vector<bztest::ScenePoint> corners;
    for (const bzreader::Point& p : result.corners) corners.push_back({p.x, p.y});
    return corners;
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

bool SingleSymbol(bztest::SceneCategory category) { return bztest::SceneCategoryHasOneSymbol(category); }

// How many of the scene's files come out of a merge exactly (a file's
// bytes) and how many as other bytes under a file's id or none.
void CountJoins(const bztest::Scene& scene, const std::vector<std::string>& joined, Reading* reading) {
    reading->joins = true;
    std::vector<bool> taken(scene.files.size(), false);
    for (const std::string& bytes : joined) {
        bool found = false;
        for (size_t f = 0; f < scene.files.size() && !found; ++f) {
            if (taken[f] || scene.files[f].bytes != bytes) continue;
            taken[f] = found = true;
        }
        if (found) ++reading->filesJoined;
        else ++reading->wrongJoins;
    }
}

// The engine's budget: none (0), a fixed one, or (negative) the default.
double g_timeBudgetMs = 0.0;

// Every picture of the scene; the time is theirs together.
Reading ReadWithEngine(const bztest::Scene& scene, bool single) {
    Reading reading;
    std::vector<bzreader::ReadResult> read;
    for (int p = 0; p < bztest::ScenePictureCount(scene); ++p) {
        const bzreader::GreyView view = bztest::ViewOf(bztest::ScenePicture(scene, p));
        bzreader::ReadOptions options;
        options.timeBudgetMs = g_timeBudgetMs >= 0.0
                                   ? g_timeBudgetMs
                                   : bzreader::DefaultTimeBudgetMs(view.width, view.height);
        const Clock::time_point start = Clock::now();
        std::vector<bzreader::ReadResult> results;
        if (single) results.push_back(bzreader::Read(view, options));
        else results = bzreader::ReadAll(view, options);
        reading.milliseconds += Since(start);
        for (bzreader::ReadResult& result : results) {
            if (result.status != bzreader::Status::Ok) continue;
            reading.payloads.emplace_back(result.payload.begin(), result.payload.end());
            reading.formats.push_back(bztest::FamilyFlagOf(result.format));
            reading.corners.push_back(CornersOf(result));
            read.push_back(std::move(result));
        }
    }
    if (!scene.files.empty()) {
        std::vector<std::string> joined;
        for (const bzreader::MergedFile& file : bzreader::MergeSequence(read))
            if (file.status == bzreader::MergeStatus::Ok)
                joined.emplace_back(file.payload.begin(), file.payload.end());
        CountJoins(scene, joined, &reading);
    }
    return reading;
}

std::mutex g_decoderLock;  // BzPDF417Decode's calls must not overlap

Reading ReadWithDecoder(const bztest::Scene& scene) {
    Reading reading;
    const std::lock_guard<std::mutex> hold(g_decoderLock);
    for (int p = 0; p < bztest::ScenePictureCount(scene); ++p) {
        // The record points at a copy: the caller's picture stays as it
        // was, whatever the decoder does with its input.
        const bztest::GreyPicture& picture = bztest::ScenePicture(scene, p);
        std::vector<uint8_t> pixels = picture.pixels;
        const Clock::time_point start = Clock::now();
        bztest::FiveFunctionsRead read =
            bztest::DecodeWithFiveFunctions(pixels.data(), picture.width, picture.height);
        reading.milliseconds += Since(start);
        if (read.code == BzOk) {
            reading.payloads.push_back(std::move(read.payload));
            reading.formats.push_back(bztest::kAnyFamily);  // the decoder names no format
        }
    }
    return reading;
}

#if defined(BZDECODE_HAVE_ZXING)
#if defined(BZDECODE_ZXING_HAS_MICROPDF417)
bool HoldsMicro(const bztest::Scene& scene) {
    for (const bztest::TrueSymbol& symbol : scene.symbols)
        if (symbol.format == bztest::ZintFamily::Micro) return true;
    return false;
}
#endif

Reading ReadWithZxing(const bztest::Scene& scene, bool single) {
    ZXing::DecodeHints hints;
    ZXing::BarcodeFormats formats = ZXing::BarcodeFormat::PDF417;
#if defined(BZDECODE_ZXING_HAS_MICROPDF417)
    if (HoldsMicro(scene)) formats |= ZXing::BarcodeFormat::MicroPDF417;
#endif
    hints.setFormats(formats);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    Reading reading;
    std::vector<ZXing::Result> all;
    for (int p = 0; p < bztest::ScenePictureCount(scene); ++p) {
        const bztest::GreyPicture& picture = bztest::ScenePicture(scene, p);
        const ZXing::ImageView image(picture.pixels.data(), picture.width, picture.height,
                                     ZXing::ImageFormat::Lum);
        const Clock::time_point start = Clock::now();
        std::vector<ZXing::Result> results;
        if (single) results.push_back(ZXing::ReadBarcode(image, hints));
        else results = ZXing::ReadBarcodes(image, hints);
        reading.milliseconds += Since(start);
        for (ZXing::Result& result : results) {
            if (!result.isValid()) continue;
            reading.payloads.emplace_back(result.bytes().begin(), result.bytes().end());
            // Its PDF417 is compact PDF417 too.
            reading.formats.push_back(
                result.format() == ZXing::BarcodeFormat::PDF417
                    ? bztest::FamilyFlag(bztest::ZintFamily::Pdf417) |
                          bztest::FamilyFlag(bztest::ZintFamily::Compact)
                    : bztest::FamilyFlag(bztest::ZintFamily::Micro));
            all.push_back(std::move(result));
        }
    }
    if (!scene.files.empty()) {
        std::vector<std::string> joined;
        for (const ZXing::Result& result : ZXing::MergeStructuredAppendSequences(all))
            if (result.isValid()) joined.emplace_back(result.bytes().begin(), result.bytes().end());
        CountJoins(scene, joined, &reading);
    }
    return reading;
}
#endif

enum Reader { kEngine, kDecoder, kZxing, kReaders };
const char* const kReaderNames[kReaders] = {"engine", "decoder", "zxing-cpp"};

struct Tally {
    int exact = 0;
    int wrong = 0;           // on pictures with symbols
    int falsePositives = 0;  // on pictures without
    int duplicates = 0;
    bool joins = false;
    int filesJoined = 0;
    int wrongJoins = 0;
    std::vector<double> allTimes;
    std::vector<double> commonTimes;  // pictures every reader read something of exactly
    // Of each symbol read exactly, the largest distance of a reported
    // corner from the true one, in module widths (the engine only).
    std::vector<double> cornerErrors;
};

// For every reported payload that is one of the scene's, the worst corner
// distance from the truth in module widths.
void AddCornerErrors(const bztest::Scene& scene, const Reading& reading, std::vector<double>* errors) {
    for (size_t k = 0; k < reading.corners.size() && k < reading.payloads.size(); ++k) {
        for (const bztest::TrueSymbol& symbol : scene.symbols) {
            if (symbol.payload != reading.payloads[k]) continue;
            double worst = 0.0;
            for (int c = 0; c < 4; ++c)
                worst = std::max(worst, std::hypot(reading.corners[k][c].x - symbol.corners.corners[c].x,
                                                   reading.corners[k][c].y - symbol.corners.corners[c].y));
            errors->push_back(worst / symbol.moduleWidth);
            break;
        }
    }
}

struct CategoryResult {
    bztest::SceneCategory category;
    int pictures = 0;
    int symbols = 0;
    int files = 0;  // macro files
    int common = 0;
    Tally tallies[kReaders];
};

double Median(std::vector<double> values) {
    if (values.empty()) return -1.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::string Figure(double value) {
    if (value < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

std::string Hex(const std::string& bytes) {
    std::string text;
    char digits[4];
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        text += digits;
    }
    return text;
}

const char* const kFamilyNames[] = {"PDF417", "compact PDF417", "MicroPDF417"};

// On standard error: the picture's seed, what it holds and what was read.
void ShowWrong(bztest::SceneCategory category, int index, uint32_t sceneSeed,
               const bztest::Scene& scene, Reader reader, const Reading& reading) {
    std::fprintf(stderr, "%s picture %d (scene seed %u), %s read:\n",
                 bztest::SceneCategoryName(category), index, sceneSeed, kReaderNames[reader]);
    for (const std::string& payload : reading.payloads) std::fprintf(stderr, "  got  %s\n", Hex(payload).c_str());
    for (const bztest::TrueSymbol& symbol : scene.symbols)
        std::fprintf(stderr,
                     "  true %s (%s, picture %d, %d rows, %d columns, level %d, %.1f degrees, "
                     "%.2f px modules, %d codewords damaged)\n",
                     Hex(symbol.payload).c_str(), kFamilyNames[static_cast<int>(symbol.format)],
                     symbol.picture, symbol.rows, symbol.dataColumns, symbol.ecLevel,
                     symbol.angleDegrees, symbol.moduleWidth, symbol.damagedCodewords);
}

// One picture's scene and what each enabled reader read of it.
struct PictureReads {
    uint32_t sceneSeed = 0;
    bztest::Scene scene;
    Reading readings[kReaders];
};

std::string SortedHex(const Reading& reading) {
    std::vector<std::string> payloads;
    for (const std::string& payload : reading.payloads) payloads.push_back(Hex(payload));
    std::sort(payloads.begin(), payloads.end());
    std::string text;
    for (const std::string& payload : payloads) text += (text.empty() ? "" : ",") + payload;
    return text.empty() ? "-" : text;
}

CategoryResult Measure(bztest::SceneCategory category, int count, uint32_t seed,
                       const bool enabled[kReaders], bool showWrong, int jobs, bool perPicture) {
    CategoryResult out;
    out.category = category;
    const bool single = SingleSymbol(category);
    const bool withSymbols = bztest::SceneCategoryHasSymbols(category);
    // Every picture is made and read first (jobs at once), then tallied in
    // order, so that the output does not depend on the number of jobs.
    std::vector<PictureReads> pictures(static_cast<size_t>(count));
    std::atomic<int> next{0};
    auto work = [&]() {
        for (int i = next++; i < count; i = next++) {
            PictureReads& p = pictures[static_cast<size_t>(i)];
            p.sceneSeed = bztest::SceneSeed(seed, category, i);
            p.scene = bztest::MakeScene(category, p.sceneSeed);
            if (p.scene.picture.pixels.empty()) continue;
            for (int r = 0; r < kReaders; ++r) {
                if (!enabled[r]) continue;
                if (r == kEngine) p.readings[r] = ReadWithEngine(p.scene, single);
                else if (r == kDecoder) p.readings[r] = ReadWithDecoder(p.scene);
#if defined(BZDECODE_HAVE_ZXING)
                else p.readings[r] = ReadWithZxing(p.scene, single);
#endif
            }
        }
    };
    std::vector<std::thread> threads;
    for (int j = 1; j < jobs; ++j) threads.emplace_back(work);
    work();
    for (std::thread& thread : threads) thread.join();
    for (int i = 0; i < count; ++i) {
        const PictureReads& p = pictures[static_cast<size_t>(i)];
        const bztest::Scene& scene = p.scene;
        if (scene.picture.pixels.empty()) {
            std::fprintf(stderr, "%s %d: no picture made\n", bztest::SceneCategoryName(category), i);
            continue;
        }
        ++out.pictures;
        out.symbols += static_cast<int>(scene.symbols.size());
        out.files += static_cast<int>(scene.files.size());
        const Reading* readings = p.readings;
        bool readAny[kReaders] = {false, false, false};
        bool everyRead = true;
        for (int r = 0; r < kReaders; ++r) {
            if (!enabled[r]) continue;
            const bztest::ReadScore score =
                bztest::ScoreReads(scene, readings[r].payloads, readings[r].formats);
            Tally& tally = out.tallies[r];
            tally.joins = tally.joins || readings[r].joins;
            tally.filesJoined += readings[r].filesJoined;
            tally.wrongJoins += readings[r].wrongJoins;
            tally.exact += score.exact;
            (withSymbols ? tally.wrong : tally.falsePositives) += score.wrong;
            tally.duplicates += score.duplicates;
            tally.allTimes.push_back(readings[r].milliseconds);
            AddCornerErrors(scene, readings[r], &tally.cornerErrors);
            if (showWrong && score.wrong > 0)
                ShowWrong(category, i, p.sceneSeed, scene, static_cast<Reader>(r), readings[r]);
            readAny[r] = score.exact > 0;
            everyRead = everyRead && readAny[r];
            if (perPicture)
                std::printf("picture %s %d %s %s\n", bztest::SceneCategoryName(category), i,
                            kReaderNames[r], SortedHex(readings[r]).c_str());
        }
        if (withSymbols && everyRead) {
            ++out.common;
            for (int r = 0; r < kReaders; ++r)
                if (enabled[r]) out.tallies[r].commonTimes.push_back(readings[r].milliseconds);
        }
    }
    return out;
}

void PrintTable(const std::vector<CategoryResult>& results, const bool enabled[kReaders], int count,
                uint32_t seed) {
    std::printf("Read rates, %d pictures per category, seed %u\n\n", count, seed);
    std::printf("| category | reader | read exactly | wrong | false positives | median ms (all) | "
                "median ms (read by all) | corner error (modules) | files joined |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    for (const CategoryResult& result : results) {
        const bool withSymbols = bztest::SceneCategoryHasSymbols(result.category);
        for (int r = 0; r < kReaders; ++r) {
            if (!enabled[r]) continue;
            const Tally& tally = result.tallies[r];
            char share[48];
            if (withSymbols && result.symbols > 0)
                std::snprintf(share, sizeof share, "%d/%d (%.0f%%)", tally.exact, result.symbols,
                              100.0 * tally.exact / result.symbols);
            else
                std::snprintf(share, sizeof share, "-");
            char joined[48] = "-";
            if (result.files > 0 && tally.joins)
                std::snprintf(joined, sizeof joined, tally.wrongJoins ? "%d/%d (%d wrong)" : "%d/%d",
                              tally.filesJoined, result.files, tally.wrongJoins);
            std::printf("| %s | %s | %s | %s | %s | %s | %s (%d) | %s | %s |\n",
                        bztest::SceneCategoryName(result.category), kReaderNames[r], share,
                        withSymbols ? std::to_string(tally.wrong).c_str() : "-",
                        withSymbols ? "-" : std::to_string(tally.falsePositives).c_str(),
                        Figure(Median(tally.allTimes)).c_str(),
                        Figure(Median(tally.commonTimes)).c_str(), result.common,
                        Figure(Median(tally.cornerErrors)).c_str(), joined);
        }
    }
}

void PrintJson(const std::vector<CategoryResult>& results, const bool enabled[kReaders], int count,
               uint32_t seed) {
    for (const CategoryResult& result : results) {
        std::printf("{\"category\":\"%s\",\"count\":%d,\"seed\":%u,\"pictures\":%d,\"symbols\":%d,"
                    "\"files\":%d,\"readByAll\":%d,\"readers\":{",
                    bztest::SceneCategoryName(result.category), count, seed, result.pictures,
                    result.symbols, result.files, result.common);
        bool first = true;
        for (int r = 0; r < kReaders; ++r) {
            if (!enabled[r]) continue;
            const Tally& tally = result.tallies[r];
            std::printf("%s\"%s\":{\"exact\":%d,\"wrong\":%d,\"falsePositives\":%d,\"duplicates\":%d,"
                        "\"medianMsAll\":%.4f,\"medianMsReadByAll\":%.4f,\"medianCornerErrorModules\":%.4f,"
                        "\"filesJoined\":%d,\"wrongJoins\":%d}",
                        first ? "" : ",", kReaderNames[r], tally.exact, tally.wrong,
                        tally.falsePositives, tally.duplicates, Median(tally.allTimes),
                        Median(tally.commonTimes), Median(tally.cornerErrors), tally.filesJoined,
                        tally.wrongJoins);
            first = false;
        }
        std::printf("}}\n");
    }
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bzdecode_read_rate [--count N] [--seed S] [--category NAME] [--json]\n"
                 "       [--no-engine] [--no-decoder] [--no-zxing] [--show-wrong]\n"
                 "       [--time-budget MS|default] [--jobs N] [--per-picture]\ncategories:");
    for (bztest::SceneCategory category : bztest::AllSceneCategories())
        std::fprintf(stderr, " %s", bztest::SceneCategoryName(category));
    std::fprintf(stderr, "\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int count = 100;
    uint32_t seed = 1;
    bool json = false;
    bool showWrong = false;
    bool perPicture = false;
    int jobs = 1;
    std::string only;
    bool enabled[kReaders] = {true, true, false};
#if defined(BZDECODE_HAVE_ZXING)
    enabled[kZxing] = true;
#endif
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--count" && hasValue) count = std::atoi(argv[++i]);
        else if (arg == "--seed" && hasValue) seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--category" && hasValue) only = argv[++i];
        else if (arg == "--json") json = true;
        else if (arg == "--show-wrong") showWrong = true;
        else if (arg == "--no-engine") enabled[kEngine] = false;
        else if (arg == "--no-decoder") enabled[kDecoder] = false;
        else if (arg == "--no-zxing") enabled[kZxing] = false;
        else if (arg == "--per-picture") perPicture = true;
        else if (arg == "--jobs" && hasValue) jobs = std::atoi(argv[++i]);
        else if (arg == "--time-budget" && hasValue) {
            const std::string value = argv[++i];
            g_timeBudgetMs = value == "default" ? -1.0 : std::atof(value.c_str());
            if (value != "default" && !(g_timeBudgetMs >= 0.0)) return Usage();
        } else return Usage();
    }
    if (count <= 0 || jobs < 1 || jobs > 256) return Usage();
    std::vector<CategoryResult> results;
    for (bztest::SceneCategory category : bztest::AllSceneCategories()) {
        if (!only.empty() && only != bztest::SceneCategoryName(category)) continue;
        results.push_back(Measure(category, count, seed, enabled, showWrong, jobs, perPicture));
        if (json) PrintJson({results.back()}, enabled, count, seed);
        std::fflush(stdout);
    }
    if (results.empty()) return Usage();
    if (!json) PrintTable(results, enabled, count, seed);
    return 0;
}
