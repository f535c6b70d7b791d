// Reads the fuzzer's bytes as a small stream of fields, so that one input
// gives sizes, parameters and pixels alike; past the end every field is 0.
#ifndef BZDECODE_FUZZ_FUZZ_INPUT_H
#define BZDECODE_FUZZ_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <string>
#include <vector>

namespace bzfuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    // A value in lo ... hi.
    int32_t In(int32_t lo, int32_t hi) {
        const uint32_t span = static_cast<uint32_t>(hi - lo) + 1;
        return lo + static_cast<int32_t>(U16() % span);
    }
    // The rest of the input, repeated to count bytes (white when empty).
    std::vector<uint8_t> Rest(size_t count) {
        std::vector<uint8_t> out(count, 255);
        const size_t left = size_ - (at_ < size_ ? at_ : size_);
        for (size_t i = 0; left > 0 && i < count; ++i) out[i] = data_[at_ + i % left];
        return out;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Stops the run with a message: libFuzzer keeps the input as a crash.
[[noreturn]] inline void Fail(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void Check(bool holds, const char* what) {
    if (!holds) Fail(what);
}

// A file of the process's own, held in memory, for the inputs that must
// come from a file. Its name is the same in every run (a process id in it
// would change the instrumented number formatting, and so the coverage,
// from run to run), and parallel processes never share it.
inline std::string ScratchFile() {
    const int fd = memfd_create("bzdecode-fuzz", 0);
    if (fd < 0) Fail("no memory file");
    char name[40];
    std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
    return name;
}

}  // namespace bzfuzz

#endif
