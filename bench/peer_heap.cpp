// Peak heap of one decode, for both readers, counted by the interposer
// (heap_counter.c). The section runs in a process of its own that starts
// with the interposer preloaded: the timing sections then run on the C
// library's allocator untouched, and every allocation of the measuring
// process, whichever library makes it, passes through the one counter.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "heap_counter_lookup.h"
#include "peer_bench.h"

namespace bzbench {

namespace {

// Bytes above those held before the read, at the read's peak: what the
// decode holds beyond the host's picture.
long long PeakOfOneRead(const HeapCounter& counter, const Reader& reader, const BenchPicture& picture) {
    // A first read builds what a reader keeps for the process (tables).
    reader.read(picture.picture, picture.payload);
    const long long before = counter.live();
    counter.resetPeak();
    reader.read(picture.picture, picture.payload);
    return counter.peak() - before;
}

std::string Megabytes(double bytes) { return Figure(bytes / 1e6, 2); }

}  // namespace

bool PrintHeapHere(const BenchOptions& options) {
    const HeapCounter counter = FindHeapCounter();
    if (!counter.live) {
        std::fprintf(stderr, "heap section: the interposer is not loaded\n");
        return false;
    }
    const std::vector<Reader>& readers = Readers();
    std::printf("### Peak heap of one decode beyond the picture (MB; x = per picture byte)\n\n");
    PrintTableHead({"picture", "picture MB", "target MB"}, {"MB", "x"});
    for (const double angle : {0.0, 10.0}) {
        for (const double megapixels : options.scalingMegapixels) {
            const BenchPicture picture = ScaledPicture(megapixels, angle);
            const double bytes = static_cast<double>(picture.picture.pixels.size());
            // The aim: an image copy (and, turned, the levelled picture) and 1 MB.
            const double target = (angle == 0.0 ? 1.1 : 2.1) * bytes + 1e6;
            std::printf("| %s | %s | %s |", picture.label.c_str(), Megabytes(bytes).c_str(),
                        Megabytes(target).c_str());
            for (const Reader& reader : readers) {
                const double peak = static_cast<double>(PeakOfOneRead(counter, reader, picture));
                std::printf(" %s | %s |", Megabytes(peak).c_str(), Figure(peak / bytes, 2).c_str());
            }
            std::printf("\n");
        }
    }
    std::printf("\n");
    return true;
}

bool PrintHeap(const BenchOptions& options) {
    if (FindHeapCounter().live) return PrintHeapHere(options);
    if (options.heapCounter.empty() || access(options.heapCounter.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "heap section: no interposer library at '%s' (--heap-counter PATH)\n",
                     options.heapCounter.c_str());
        return false;
    }
    // The child prints its table on the same output; what this process has
    // buffered goes first.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        setenv("LD_PRELOAD", options.heapCounter.c_str(), 1);
        const std::string seed = std::to_string(options.seed);
        const char* quick = options.quick ? "--quick" : nullptr;
        execl("/proc/self/exe", "bzdecode_peer_bench", "--heap-child", "--seed", seed.c_str(), quick,
              static_cast<char*>(nullptr));
        std::perror("heap section: exec");
        _exit(127);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace bzbench
