// The reader engine on arbitrary pictures: every call ends with one of its
// statuses, a reported symbol carries bytes within the buffer's size, and a
// read with a time budget keeps it. The budget runs on a clock of the
// target's own that moves on by a step at every look, so that a run of the
// same input stops at the same place whatever the machine: every step of
// the read begins before the end (one that cannot stop only where its cost
// fits), and the read ends within a few looks of it.
//
// Input: width (16 bits, 1 ... 600); height (the low 12 bits, 1 ... 600),
// with the effort (bits 12-13: Fast, Normal, Thorough, Fast) and padding
// bytes at each row's end (bits 14-15) above it; the budget (8 bits: 0
// none, through the public API; n the end after n x 64 looks of 10
// microseconds each); then the pixels, repeated to fill the picture (a few
// rows given make a picture of repeated patterns). The decode target's
// seeds, whose heights are under 4096, run at Fast without padding, their
// first pixel taken as the budget.
#include <cstdint>
#include <vector>

#include "bzreader.h"
#include "fuzz_input.h"
#include "reader/budget.h"
#include "reader/engine.h"

namespace {

constexpr int64_t kStepNs = 10'000;
constexpr int64_t kLooksPerUnit = 64;
// Once a look finds the budget spent, each loop it ends checks once more
// on the way out.
constexpr int64_t kLooksAfterTheEnd = 12;

struct SteppingClock {
    int64_t now = 0;
    int64_t endNs = 0;
    int64_t looksPast = 0;
    static int64_t Read(void* state) {
        SteppingClock& self = *static_cast<SteppingClock*>(state);
        const int64_t t = self.now;
        self.now += kStepNs;
        if (t >= self.endNs) ++self.looksPast;
        return t;
    }
};

void CheckResults(const std::vector<bzreader::ReadResult>& all) {
    for (const bzreader::ReadResult& r : all) {
        bzfuzz::Check(r.status == bzreader::Status::Ok, "ReadAll returns reads only");
        bzfuzz::Check(r.payload.size() <= 2999, "payload within the buffer");
        bzfuzz::Check(r.rows >= 3 && r.rows <= 90 && r.dataColumns >= 1 && r.dataColumns <= 30,
                      "a legal layout");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bzfuzz::Input in(data, size);
    const int32_t width = in.In(1, 600);
    const uint16_t heightField = in.U16();
    const int32_t height = 1 + (heightField & 0x0FFF) % 600;
    const int32_t stride = width + (heightField >> 14);
    const int64_t budgetUnits = in.Byte();
    // The last row ends at its last pixel, so a read of its padding is caught.
    const std::vector<uint8_t> pixels =
        in.Rest(static_cast<size_t>(stride) * (height - 1) + static_cast<size_t>(width));
    bzreader::ReadOptions options;
    const int effort = (heightField >> 12) & 3;
    options.effort = effort == 1   ? bzreader::Effort::Normal
                     : effort == 2 ? bzreader::Effort::Thorough
                                   : bzreader::Effort::Fast;
    if (budgetUnits == 0) {
        bzreader::GreyView view;
        view.data = pixels.data();
        view.width = width;
        view.height = height;
        view.stride = stride;
        CheckResults(bzreader::ReadAll(view, options));
        return 0;
    }
    // The engine itself takes packed rows.
    std::vector<uint8_t> packed(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            packed[static_cast<size_t>(y) * width + x] = pixels[static_cast<size_t>(y) * stride + x];
    SteppingClock steps;
    steps.endNs = budgetUnits * kLooksPerUnit * kStepNs;
    bz::engine::Clock clock;
    clock.now = &SteppingClock::Read;
    clock.state = &steps;
    const double budgetMs = static_cast<double>(steps.endNs) / 1e6;
    const bz::engine::Budget budget(budgetMs, clock);
    bz::engine::ReadOutcome outcome;
    const std::vector<bzreader::ReadResult> all =
        bz::engine::ReadSymbols(bz::GreyView{packed.data(), width, height}, options, budget, &outcome);
    CheckResults(all);
    bzfuzz::Check(steps.looksPast <= kLooksAfterTheEnd, "the read ends within a few looks of the end");
    bzfuzz::Check(!outcome.timedOut || all.empty(), "a time-out reports nothing read");
    for (const bz::engine::StageStart& start : outcome.begun) {
        bzfuzz::Check(start.elapsedMs < budgetMs, "every step begins before the end");
        bzfuzz::Check(start.elapsedMs + start.costMs <= budgetMs + 1e-9,
                      "a step that cannot stop begins only where its cost fits");
    }
    return 0;
}
