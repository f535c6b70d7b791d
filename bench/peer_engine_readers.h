// The readers of the engine section of bzdecode_peer_bench: the reader
// engine (bzreader) at an effort, and zxing-cpp 1.4 at its default setting
// and at its fast one, each reading a whole scene of the read-rate
// categories (one symbol: Read / ReadBarcode; several: ReadAll /
// ReadBarcodes) and timed over that call alone.
#ifndef BZDECODE_BENCH_PEER_ENGINE_READERS_H
#define BZDECODE_BENCH_PEER_ENGINE_READERS_H

#include <string>
#include <vector>

#include "bzreader.h"
#include "peer_readers.h"
#include "support/scene_render.h"

namespace bzbench {

// What one reader made of one scene.
struct SceneOutcome {
    bool read = false;  // at least one of the scene's symbols came back exactly
    bool wrong = false;  // bytes that are none of its symbols (on a picture without: a false positive)
    double milliseconds = 0.0;
};

struct SceneReader {
    const char* name;
    SceneOutcome (*read)(const bztest::Scene& scene, bool several);
};

// The engine at each effort, as the reader tool calls it: its default
// budget (bzreader::DefaultTimeBudgetMs), PDF417 and compact PDF417 only.
// withBudget false: no budget at all (a profiler's run is many times slower,
// and with the budget it would profile a read cut short).
SceneOutcome ReadSceneWithEngine(const bztest::Scene& scene, bool several, bzreader::Effort effort,
                                 bool withBudget = true);
const std::vector<SceneReader>& EngineReaders();  // fast, normal, thorough

// zxing-cpp where the build found it (else empty): its default setting
// (tryHarder, tryRotate, tryDownscale on) first, then its fast one (all
// three off); PDF417 only.
const std::vector<SceneReader>& ZxingSceneReaders();

// The engine at Normal as a Reader of the other sections (Read; the bytes
// of its one result against the payload), for the throughput table.
ReadOutcome ReadWithEngine(const bztest::GreyPicture& picture, const std::string& payload);
#if defined(BZDECODE_HAVE_ZXING)
// zxing-cpp at its default setting, as a Reader.
ReadOutcome ReadWithZxingDefault(const bztest::GreyPicture& picture, const std::string& payload);
#endif

}  // namespace bzbench

#endif
