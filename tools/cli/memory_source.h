// A whole file in memory as the read callbacks of the picture libraries
// take it: each read copies what is left, up to the length asked, and a
// read past the end marks the file as cut short, so that the reader can
// report an early end (BzErrFileRead) rather than a damaged file.
#ifndef BZDECODE_TOOLS_CLI_MEMORY_SOURCE_H
#define BZDECODE_TOOLS_CLI_MEMORY_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bzcli {

struct MemorySource {
    const uint8_t* bytes;
    size_t size;
    uint64_t at = 0;  // may pass size after a seek; reads there give nothing
    bool shortRead = false;

    // Copies up to wanted bytes to out and returns how many it copied.
    size_t Read(void* out, size_t wanted) {
        const uint64_t left = at < size ? size - at : 0;
        const size_t n = wanted < left ? wanted : static_cast<size_t>(left);
        if (n < wanted) shortRead = true;
        if (n > 0) std::memcpy(out, bytes + at, n);
        at += n;
        return n;
    }
};

}  // namespace bzcli

#endif
