#include "peer_engine_readers.h"

#include <chrono>

#include "support/picture_reads.h"

#if defined(BZDECODE_HAVE_ZXING)
// The newer text() type; this program compares bytes() only.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>
#endif

namespace bzbench {

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

SceneOutcome Score(const bztest::Scene& scene, const std::vector<std::string>& payloads, double ms) {
    const bztest::ReadScore score = bztest::ScoreReads(scene, payloads);
    SceneOutcome outcome;
    outcome.read = score.exact > 0;
    outcome.wrong = score.wrong > 0;
    outcome.milliseconds = ms;
    return outcome;
}

bzreader::ReadOptions EngineOptions(int32_t width, int32_t height, bzreader::Effort effort) {
    bzreader::ReadOptions options;
    options.effort = effort;
    options.timeBudgetMs = bzreader::DefaultTimeBudgetMs(width, height);
    options.formats = bzreader::FormatFlag(bzreader::Format::Pdf417) |
                      bzreader::FormatFlag(bzreader::Format::CompactPdf417);
    return options;
}

template <bzreader::Effort kEffort>
SceneOutcome EngineAt(const bztest::Scene& scene, bool several) {
    return ReadSceneWithEngine(scene, several, kEffort);
}

#if defined(BZDECODE_HAVE_ZXING)
// Its default setting is DecodeHints as constructed (tryHarder, tryRotate
// and tryDownscale on); the fast one turns the three off.
ZXing::DecodeHints ZxingHints(bool fast) {
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417);
    if (fast) {
        hints.setTryHarder(false);
        hints.setTryRotate(false);
        hints.setTryDownscale(false);
    }
    return hints;
}

// The payloads zxing-cpp reads of picture and, in *ms, how long it took.
std::vector<std::string> ZxingPayloads(const bztest::GreyPicture& picture, bool several, bool fast,
                                       double* ms) {
    static const ZXing::DecodeHints kDefault = ZxingHints(false), kFast = ZxingHints(true);
    const ZXing::ImageView image(picture.pixels.data(), picture.width, picture.height,
                                 ZXing::ImageFormat::Lum);
    const Clock::time_point start = Clock::now();
    std::vector<ZXing::Result> results;
    if (several) results = ZXing::ReadBarcodes(image, fast ? kFast : kDefault);
    else results.push_back(ZXing::ReadBarcode(image, fast ? kFast : kDefault));
    *ms = Since(start);
    std::vector<std::string> payloads;
    for (const ZXing::Result& result : results)
        if (result.isValid()) payloads.emplace_back(result.bytes().begin(), result.bytes().end());
    return payloads;
}

template <bool kFast>
SceneOutcome ZxingAt(const bztest::Scene& scene, bool several) {
    double ms = 0.0;
    const std::vector<std::string> payloads = ZxingPayloads(scene.picture, several, kFast, &ms);
    return Score(scene, payloads, ms);
}
#endif

}  // namespace

SceneOutcome ReadSceneWithEngine(const bztest::Scene& scene, bool several, bzreader::Effort effort,
                                 bool withBudget) {
    const bzreader::GreyView view = bztest::ViewOf(scene.picture);
    bzreader::ReadOptions options = EngineOptions(view.width, view.height, effort);
    if (!withBudget) options.timeBudgetMs = 0.0;
    std::vector<std::string> payloads;
    const Clock::time_point start = Clock::now();
    if (several) {
        const std::vector<bzreader::ReadResult> results = bzreader::ReadAll(view, options);
        const double ms = Since(start);
        for (const bzreader::ReadResult& result : results)
            if (result.status == bzreader::Status::Ok) payloads.emplace_back(result.payload.begin(), result.payload.end());
        return Score(scene, payloads, ms);
    }
    const bzreader::ReadResult result = bzreader::Read(view, options);
    const double ms = Since(start);
    if (result.status == bzreader::Status::Ok) payloads.emplace_back(result.payload.begin(), result.payload.end());
    return Score(scene, payloads, ms);
}

const std::vector<SceneReader>& EngineReaders() {
    static const std::vector<SceneReader> readers = {
        {"engine fast", EngineAt<bzreader::Effort::Fast>},
        {"engine", EngineAt<bzreader::Effort::Normal>},
        {"engine thorough", EngineAt<bzreader::Effort::Thorough>},
    };
    return readers;
}

const std::vector<SceneReader>& ZxingSceneReaders() {
    static const std::vector<SceneReader> readers = {
#if defined(BZDECODE_HAVE_ZXING)
        {"zxing-cpp default", ZxingAt<false>},
        {"zxing-cpp fast", ZxingAt<true>},
#endif
    };
    return readers;
}

ReadOutcome ReadWithEngine(const bztest::GreyPicture& picture, const std::string& payload) {
    const bzreader::GreyView view = bztest::ViewOf(picture);
    const bzreader::ReadOptions options = EngineOptions(view.width, view.height, bzreader::Effort::Normal);
    const Clock::time_point start = Clock::now();
    const bzreader::ReadResult result = bzreader::Read(view, options);
    ReadOutcome outcome;
    outcome.milliseconds = Since(start);
    outcome.read = result.status == bzreader::Status::Ok &&
                   std::string(result.payload.begin(), result.payload.end()) == payload;
    return outcome;
}

#if defined(BZDECODE_HAVE_ZXING)
ReadOutcome ReadWithZxingDefault(const bztest::GreyPicture& picture, const std::string& payload) {
    ReadOutcome outcome;
    const std::vector<std::string> payloads = ZxingPayloads(picture, false, false, &outcome.milliseconds);
    outcome.read = payloads.size() == 1 && payloads[0] == payload;
    return outcome;
}
#endif

}  // namespace bzbench
