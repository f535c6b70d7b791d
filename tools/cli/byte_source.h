// The bytes of one picture file as the format readers take them: from an
// open file, read a window at a time as they are wanted, so that a large
// file is never held whole; or from bytes already in memory (standard
// input, tests). The size is known from the start, and no read goes past
// it whatever a reader asks for.
#ifndef BZDECODE_TOOLS_CLI_BYTE_SOURCE_H
#define BZDECODE_TOOLS_CLI_BYTE_SOURCE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace bzcli {

class ByteSource {
public:
    // The size bytes at bytes, which must outlive the source.
    ByteSource(const uint8_t* bytes, size_t size);
    // The first size bytes of file, a file that can seek (a regular file),
    // from its start. The caller keeps the file open while the source is
    // used and closes it afterwards.
    ByteSource(FILE* file, uint64_t size);
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    uint64_t size() const { return size_; }
    uint64_t position() const { return position_; }
    // Whether a Read wanted bytes past the end (or the system failed to
    // read some), which for a reader means the file ends too early.
    bool cutShort() const { return cutShort_; }

    // Copies up to wanted bytes from the position to out and moves past
    // them. Fewer come only at the end of the file, and then the file
    // counts as cut short.
    size_t Read(void* out, size_t wanted);
    // The same, for readers that fetch a buffer at a time and take the end
    // of the file as it comes: fewer bytes mark nothing.
    size_t ReadUpTo(void* out, size_t wanted);
    // Moves to position, which may lie past the end: reads there give
    // nothing.
    void Seek(uint64_t position) { position_ = position; }

    // The byte at the position, or -1 at the end of the file (marking
    // nothing); Next also moves past it.
    int Peek() {
        if (!InWindow() && !Fill()) return -1;
        return window_[position_ - windowStart_];
    }
    int Next() {
        const int byte = Peek();
        if (byte >= 0) ++position_;
        return byte;
    }

private:
    bool InWindow() const { return position_ >= windowStart_ && position_ - windowStart_ < windowSize_; }
    // Makes the window hold the bytes from the position on; false at the
    // end of the file or when the system cannot read there.
    bool Fill();

    FILE* file_ = nullptr;  // null for bytes in memory
    uint64_t size_ = 0;
    uint64_t position_ = 0;
    uint64_t filePosition_ = 0;  // where the file's own position stands
    const uint8_t* window_ = nullptr;
    uint64_t windowStart_ = 0;
    size_t windowSize_ = 0;
    std::vector<uint8_t> buffer_;
    bool cutShort_ = false;
};

// The size of an open file when it is a regular one (which can seek):
// true with *size set; false for a pipe, a terminal or a device, which the
// caller reads to its end instead.
bool RegularFileSize(FILE* file, uint64_t* size);

}  // namespace bzcli

#endif
