// bzdecode_peer_bench: decodes the same pictures with BzDecode's five
// functions and with zxing-cpp (where the build found it) and prints the
// comparison as markdown tables.
//
//   bzdecode_peer_bench [--quick] [--seed S] [--core C] [--only SECTION]
//                       [--heap-counter PATH] [--engine-count N]
//   bzdecode_peer_bench --read-once SET INDEX [--no-budget]
//
// Sections: medians, scaling, heap, worst, throughput, engine (the reader
// engine beside zxing-cpp on every read-rate category and large photos;
// --engine-count pictures per category). --read-once reads one picture of
// the engine section once with the engine, for a profiler (--no-budget:
// without the time budget, which the profiler's slower run would spend), e.g.
//   valgrind --tool=callgrind --toggle-collect='bzreader::Read*'
//            bzdecode_peer_bench --read-once photo 3 Single-thread
// figures are taken on core C (by default the first core this process may
// run on: choose the set with taskset); the throughput section spreads
// over all the cores of the set.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "peer_bench.h"

#if defined(BZDECODE_HAVE_ZXING)
#include <ZXing/ZXVersion.h>
#endif

namespace {

std::vector<int> AllowedCores() {
    std::vector<int> cores;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int core = 0; core < CPU_SETSIZE; ++core)
            if (CPU_ISSET(core, &set)) cores.push_back(core);
    return cores;
}

void PinToCore(int core) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

void MakeQuick(bzbench::BenchOptions* options) {
    options->quick = true;
    options->repeats = 1;
    options->uprightCount = 4;
    options->tiltedCount = 4;
    options->largeCount = 2;
    options->scalingMegapixels = {0.3, 1.0};
    options->worstErrors = {16, bzbench::kLevelEightCapacity, bzbench::kLevelEightCapacity + 1};
    options->throughputSeconds = 0.3;
    options->throughputRuns = 1;
    options->engineCount = 4;
    options->engineRepeats = 1;
    options->engineWorstRepeats = 1;
    options->largeMegapixels = {4.0};
    options->largePerSize = 2;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bzdecode_peer_bench [--quick] [--seed S] [--core C] [--only SECTION]\n"
                 "                           [--heap-counter PATH] [--engine-count N]\n"
                 "                           [--sets SET,SET...] [--per-picture]\n"
                 "       bzdecode_peer_bench --read-once SET INDEX [--no-budget]\n"
                 "sections: medians scaling heap worst throughput engine\n");
    return 2;
}

void PrintHeader(const bzbench::BenchOptions& options) {
    char when[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    std::printf("## BzDecode beside zxing-cpp, %s\n\n", when);
    std::printf("Seed %u%s; single-thread figures on core %d; pictures drawn by libzint at start.\n",
                options.seed, options.quick ? ", quick run" : "", options.cores.front());
#if defined(BZDECODE_HAVE_ZXING)
    std::printf("Peer: zxing-cpp %d.%d.%d, PDF417 only, tryRotate and tryDownscale off.\n\n",
                ZXING_VERSION_MAJOR, ZXING_VERSION_MINOR, ZXING_VERSION_PATCH);
#else
    std::printf("Peer: none (this build found no zxing-cpp).\n\n");
#endif
}

// A first read of each reader builds what it keeps for the process, so
// that no timed read pays for it.
void WarmUp() {
    const bzbench::BenchPicture picture = bzbench::ScaledPicture(0.3, 10.0);
    for (const bzbench::Reader& reader : bzbench::Readers()) reader.read(picture.picture, picture.payload);
}

}  // namespace

int main(int argc, char** argv) {
    bzbench::BenchOptions options;
#if defined(BZDECODE_HEAP_COUNTER_PATH)
    options.heapCounter = BZDECODE_HEAP_COUNTER_PATH;
#endif
    std::string only;
    bool heapChild = false;
    int core = -1;
    std::string readOnceSet;
    int readOnceIndex = 0;
    bool withBudget = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--quick") MakeQuick(&options);
        else if (arg == "--seed" && hasValue) options.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--only" && hasValue) only = argv[++i];
        else if (arg == "--core" && hasValue) core = std::atoi(argv[++i]);
        else if (arg == "--heap-counter" && hasValue) options.heapCounter = argv[++i];
        else if (arg == "--heap-child") heapChild = true;  // the heap section's own process
        else if (arg == "--engine-count" && hasValue) options.engineCount = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--no-budget") withBudget = false;
        else if (arg == "--sets" && hasValue) options.engineSets = argv[++i];
        else if (arg == "--per-picture") options.enginePerPicture = true;
        else if (arg == "--read-once" && i + 2 < argc) {
            readOnceSet = argv[++i];
            readOnceIndex = std::atoi(argv[++i]);
        }
        else return Usage();
    }
    options.cores = AllowedCores();
    if (options.cores.empty()) options.cores.push_back(0);
    if (core >= 0) {
        // The single core leads the list, so the throughput's first thread uses it too.
        const auto at = std::find(options.cores.begin(), options.cores.end(), core);
        if (at == options.cores.end()) {
            std::fprintf(stderr, "core %d is not among the cores this process may use\n", core);
            return 2;
        }
        std::rotate(options.cores.begin(), at, at + 1);
    }
    PinToCore(options.cores.front());
    if (!readOnceSet.empty()) return bzbench::ReadOnePicture(options, readOnceSet, readOnceIndex, withBudget);
    if (heapChild) {
        WarmUp();
        return bzbench::PrintHeapHere(options) ? 0 : 1;
    }

    struct Section {
        const char* name;
        bool (*run)(const bzbench::BenchOptions&);
    };
    static const Section kSections[] = {
        {"medians", [](const bzbench::BenchOptions& o) { bzbench::PrintMedians(o); return true; }},
        {"scaling", [](const bzbench::BenchOptions& o) { bzbench::PrintScaling(o); return true; }},
        {"heap", bzbench::PrintHeap},
        {"worst", [](const bzbench::BenchOptions& o) { bzbench::PrintWorstCase(o); return true; }},
        {"throughput", [](const bzbench::BenchOptions& o) { bzbench::PrintThroughput(o); return true; }},
        {"engine", [](const bzbench::BenchOptions& o) { bzbench::PrintEngine(o); return true; }},
    };
    bool known = only.empty();
    for (const Section& section : kSections) known = known || only == section.name;
    if (!known) return Usage();

    PrintHeader(options);
    WarmUp();
    bool ok = true;
    for (const Section& section : kSections) {
        if (!only.empty() && only != section.name) continue;
        ok = section.run(options) && ok;
        std::fflush(stdout);
    }
    return ok ? 0 : 1;
}
