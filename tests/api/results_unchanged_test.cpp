// Results recorded before a rework of the code's structure, which must not
// change any of them: the five functions' result code and bytes on 1000
// seeded libzint renders, and the engine's whole result (status, payload,
// corners to the last bit, counts, path, ECIs, macro block, mirroring) on
// the read-rate ratchet's seeded scenes. One line a picture, with a digest
// of what was read, in tests/data/recorded_results.txt.
//
// A change that is meant to alter results (a mend, a better reader)
// records them afresh and says why in its commit:
//   BZDECODE_RECORD_RESULTS=1 bzdecode_tests --gtest_filter='ResultsUnchanged.*'
// writes the file into the source tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bzdecode.h"
#include "bzreader.h"
#include "support/scene_render.h"
#include "support/zint_render.h"  // libzint: the file stays out of the Windows build

namespace {

// FNV-1a, 64 bits, over everything a result holds.
class Digest {
public:
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
    }
    template <typename T>
    void Value(T value) {
        Bytes(&value, sizeof value);
    }
    void Text(const std::string& text) {
        Value(text.size());
        Bytes(text.data(), text.size());
    }
    std::string Hex() const {
        char text[17];
        std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash_));
        return text;
    }

private:
    uint64_t hash_ = 1469598103934665603ull;
};

std::string RecordedPath() { return std::string(BZDECODE_SOURCE_DIR) + "/tests/data/recorded_results.txt"; }

// The five functions on seeded renders: a third of them text, a third
// digits, a third arbitrary bytes, every other one tilted.
void DecoderLines(std::vector<std::string>* lines) {
    constexpr int kRenders = 1000;
    bztest::SceneRandom random(20270103);
    for (int i = 0; i < kRenders; ++i) {
        bztest::SymbolRequest request;
        bztest::ZintSymbol symbol;
        std::string error;
        bztest::SymbolChoice choice;
        ASSERT_TRUE(bztest::RandomPdf417(random, choice, &request, &symbol, &error)) << i << ": " << error;
        bztest::RenderOptions options;
        options.moduleWidth = random.Between(2, 4);
        options.rowHeight = options.moduleWidth * random.Between(3, 4);
        options.quietZone = random.Between(2, 4);
        if (i % 2 == 1) options.tiltDegrees = random.Between(-300, 300) / 10.0;
        bztest::GreyPicture picture = bztest::RenderSymbol(symbol, options);
        BzBarImage record;
        BzPDF417Init(&record);
        record.image = picture.pixels.data();
        record.width = picture.width;
        record.height = picture.height;
        const int code = BzPDF417Decode(&record);
        Digest digest;
        digest.Value(code);
        digest.Value(record.dataLength);
        if (code == BzOk) digest.Bytes(record.data, static_cast<size_t>(record.dataLength) + 1);
        BzPDF417Init(&record);
        lines->push_back("decoder " + std::to_string(i) + " " + std::to_string(code) + " " + digest.Hex());
    }
}

void AddResult(const bzreader::ReadResult& result, Digest* digest) {
    digest->Value(static_cast<int>(result.status));
    digest->Value(result.payload.size());
    digest->Bytes(result.payload.data(), result.payload.size());
    for (const bzreader::Point& corner : result.corners) {
        digest->Value(corner.x);
        digest->Value(corner.y);
    }
    digest->Value(result.rows);
    digest->Value(result.dataColumns);
    digest->Value(result.ecLevel);
    digest->Value(result.codewordsCorrected);
    digest->Value(result.erasures);
    digest->Value(static_cast<int>(result.path));
    digest->Value(result.eci.size());
    for (const bzreader::Eci& eci : result.eci) {
        digest->Value(eci.designator);
        digest->Value(eci.value);
        digest->Value(static_cast<uint64_t>(eci.payloadOffset));
    }
    digest->Value(result.macro.present);
    digest->Value(result.macro.segmentIndex);
    digest->Text(result.macro.fileId);
    digest->Value(result.macro.lastSegment);
    digest->Value(result.mirrored);
}

// The categories recorded: all but those of the rest of the family
// (compact ... macro files), whose results the readers for them are still
// changing.
bool Recorded(bztest::SceneCategory category) {
    return static_cast<int>(category) < static_cast<int>(bztest::SceneCategory::Compact);
}

// The engine on the ratchet's scenes (the same seed and counts): Read on
// every picture, and ReadAll on the pictures of several symbols.
void EngineLines(std::vector<std::string>* lines) {
    constexpr uint32_t kRunSeed = 417;
    constexpr int kPicturesPerCategory = 20;
    for (bztest::SceneCategory category : bztest::AllSceneCategories()) {
        if (!Recorded(category)) continue;
        for (int i = 0; i < kPicturesPerCategory; ++i) {
            const bztest::Scene scene = bztest::MakeScene(category, bztest::SceneSeed(kRunSeed, category, i));
            bzreader::GreyView view;
            view.data = scene.picture.pixels.data();
            view.width = scene.picture.width;
            view.height = scene.picture.height;
            view.stride = scene.picture.width;
            const bzreader::ReadResult one = bzreader::Read(view);
            Digest digest;
            AddResult(one, &digest);
            std::string line = std::string("engine ") + bztest::SceneCategoryName(category) + " " +
                               std::to_string(i) + " " + std::to_string(static_cast<int>(one.status)) +
                               " " + digest.Hex();
            if (category == bztest::SceneCategory::Several) {
                const std::vector<bzreader::ReadResult> all = bzreader::ReadAll(view);
                Digest allDigest;
                for (const bzreader::ReadResult& result : all) AddResult(result, &allDigest);
                line += " all " + std::to_string(all.size()) + " " + allDigest.Hex();
            }
            lines->push_back(line);
        }
    }
}

TEST(ResultsUnchanged, FiveFunctionsAndEngineGiveTheRecordedResults) {
    std::vector<std::string> lines;
    DecoderLines(&lines);
    if (HasFatalFailure()) return;
    EngineLines(&lines);

    if (std::getenv("BZDECODE_RECORD_RESULTS") != nullptr) {
        std::ofstream out(RecordedPath(), std::ios::binary);
        for (const std::string& line : lines) out << line << '\n';
        ASSERT_TRUE(out.good()) << "cannot write " << RecordedPath();
        GTEST_SKIP() << "recorded " << lines.size() << " results in " << RecordedPath();
    }

    std::ifstream in(RecordedPath(), std::ios::binary);
    ASSERT_TRUE(in.good()) << "cannot read " << RecordedPath();
    std::vector<std::string> recorded;
    for (std::string line; std::getline(in, line);) recorded.push_back(line);
    ASSERT_EQ(recorded.size(), lines.size()) << "the recording holds another set of pictures";
    int differing = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == recorded[i]) continue;
        if (++differing <= 20) ADD_FAILURE() << "recorded: " << recorded[i] << "\n     now: " << lines[i];
    }
    EXPECT_EQ(differing, 0) << "of " << lines.size() << " pictures";
}

}  // namespace
