/*
 * Worker threads claim indices from a shared counter and put each outcome in the slot of its
 * index, while the calling thread takes the slots in index order and emits them. One mutex guards
 * the counter, the slots and the emitted count. One condition variable announces both a filled
 * slot and a moved window, so each change wakes every waiter to test its own condition again.
 */
#include "run_in_order.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace bzcli {

void RunInOrder(size_t count, int jobs, const std::function<FileOutcome(size_t)>& work,
                const std::function<void(size_t, const FileOutcome&)>& emit) {
    if (jobs <= 1 || count <= 1) {
        for (size_t i = 0; i < count; ++i) emit(i, work(i));
        return;
    }
    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::unique_ptr<FileOutcome>> done(count);
    size_t next = 0, emitted = 0;
    const size_t window = 4 * static_cast<size_t>(jobs);
    auto worker = [&]() {
        for (;;) {
            size_t i;
            {
                std::unique_lock<std::mutex> hold(lock);
                // With jobs 2 the window is 8: while emitted is 0, indices 0 to 7 may start and
                // index 8 waits. An exhausted counter also ends the wait, so idle workers can
                // return and be joined.
                changed.wait(hold, [&]() { return next >= count || next < emitted + window; });
                if (next >= count) return;
                i = next++;
            }
            auto outcome = std::make_unique<FileOutcome>(work(i));
            {
                const std::lock_guard<std::mutex> hold(lock);
                done[i] = std::move(outcome);
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> threads;
    const size_t threadCount = static_cast<size_t>(jobs) < count ? static_cast<size_t>(jobs) : count;
    for (size_t t = 0; t < threadCount; ++t) threads.emplace_back(worker);
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<FileOutcome> outcome;
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, [&]() { return done[i] != nullptr; });
            outcome = std::move(done[i]);
            // Counted before emit runs outside the lock, so a slow emit does not hold the workers
            // back.
            emitted = i + 1;
        }
        changed.notify_all();
        emit(i, *outcome);
    }
    for (std::thread& thread : threads) thread.join();
}

}  // namespace bzcli
