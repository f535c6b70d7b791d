// Throughput: N threads, each on a core of its own and with its own copy
// of the upright and tilted pictures, decode for a fixed time; pictures
// per second against N times those of one thread.
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "peer_bench.h"

namespace bzbench {

namespace {

using Clock = std::chrono::steady_clock;

void PinTo(int core) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// Pictures per second of `threads` threads on the first cores of `cores`.
double PicturesPerSecond(const Reader& reader, const std::vector<BenchPicture>& pictures, int threads,
                         const std::vector<int>& cores, double seconds) {
    std::atomic<bool> go{false}, stop{false};
    std::atomic<int> ready{0};
    std::vector<double> rates(static_cast<size_t>(threads), 0.0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            PinTo(cores[static_cast<size_t>(t)]);
            const std::vector<BenchPicture> own = pictures;  // this thread's pictures
            ++ready;
            while (!go.load()) std::this_thread::yield();
            const Clock::time_point start = Clock::now();
            Clock::time_point last = start;
            long decoded = 0;
            for (size_t k = 0; !stop.load(std::memory_order_relaxed); k = (k + 1) % own.size()) {
                reader.read(own[k].picture, own[k].payload);
                ++decoded;
                last = Clock::now();
            }
            const double elapsed = std::chrono::duration<double>(last - start).count();
            rates[static_cast<size_t>(t)] = elapsed > 0 ? decoded / elapsed : 0.0;
        });
    }
    // Every thread has its copies before the clock starts.
    while (ready.load() < threads) std::this_thread::yield();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (std::thread& worker : workers) worker.join();
    double total = 0.0;
    for (const double rate : rates) total += rate;
    return total;
}

}  // namespace

void PrintThroughput(const BenchOptions& options) { PrintThroughputOf(options, Readers()); }

void PrintThroughputOf(const BenchOptions& options, const std::vector<Reader>& readers) {
    std::vector<BenchPicture> pictures = UprightPictures(options.seed, options.uprightCount);
    std::vector<BenchPicture> tilted = TiltedPictures(options.seed, options.tiltedCount);
    pictures.insert(pictures.end(), tilted.begin(), tilted.end());
    if (pictures.empty()) return;
    const int all = static_cast<int>(options.cores.size());
    std::vector<int> counts;
    for (const int n : {1, 2, 4, 8, all})
        if (n <= all && std::find(counts.begin(), counts.end(), n) == counts.end()) counts.push_back(n);

    std::printf("### Throughput: upright and tilted pictures, median of %d runs of %.1f s, %d cores "
                "available\n\n",
                std::max(1, options.throughputRuns), options.throughputSeconds, all);
    std::string head = "| threads |", rule = "|---|";
    for (const Reader& reader : readers) {
        head += std::string(" ") + reader.name + " pictures/s | / (N x one thread) |";
        rule += "---|---|";
    }
    std::printf("%s\n%s\n", head.c_str(), rule.c_str());
    std::vector<double> single(readers.size(), 0.0);
    for (const int n : counts) {
        std::printf("| %d |", n);
        for (size_t r = 0; r < readers.size(); ++r) {
            // The machine may be shared: the median of a few runs.
            std::vector<double> runs;
            for (int k = 0; k < std::max(1, options.throughputRuns); ++k)
                runs.push_back(PicturesPerSecond(readers[r], pictures, n, options.cores,
                                                 options.throughputSeconds));
            const double rate = Median(runs);
            if (n == 1) single[r] = rate;
            std::printf(" %s | %s |", Figure(rate, 1).c_str(),
                        Figure(single[r] > 0 ? rate / (n * single[r]) : -1.0, 2).c_str());
        }
        std::printf("\n");
    }
    std::printf("\n");
}

}  // namespace bzbench
