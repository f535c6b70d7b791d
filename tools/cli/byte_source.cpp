#include "byte_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace bzcli {

namespace {

// Bytes fetched from a file at a time; a read of at least this many goes
// straight into the reader's own buffer.
constexpr size_t kWindowBytes = size_t{1} << 16;
// The file's own position is not known (after a failed seek or read).
constexpr uint64_t kUnknown = ~uint64_t{0};

bool SeekFile(FILE* file, uint64_t position) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<__int64>(position), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(position), SEEK_SET) == 0;
#endif
}

}  // namespace

ByteSource::ByteSource(const uint8_t* bytes, size_t size) : size_(size), window_(bytes), windowSize_(size) {}

ByteSource::ByteSource(FILE* file, uint64_t size) : file_(file), size_(size) {}

bool ByteSource::Fill() {
    if (file_ == nullptr || position_ >= size_) return false;
    if (buffer_.empty()) {
        try {
            buffer_.resize(kWindowBytes);
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    if (filePosition_ != position_ && !SeekFile(file_, position_)) {
        filePosition_ = kUnknown;
        return false;
    }
    const size_t wanted = static_cast<size_t>(std::min<uint64_t>(buffer_.size(), size_ - position_));
    const size_t got = std::fread(buffer_.data(), 1, wanted, file_);
    filePosition_ = got == wanted ? position_ + got : kUnknown;
    window_ = buffer_.data();
    windowStart_ = position_;
    windowSize_ = got;
    return got > 0;
}

size_t ByteSource::ReadUpTo(void* out, size_t wanted) {
    uint8_t* to = static_cast<uint8_t*>(out);
    size_t done = 0;
    while (done < wanted) {
        if (!InWindow()) {
            if (file_ != nullptr && wanted - done >= kWindowBytes && position_ < size_) {
                // Straight from the file: no copy through the window.
                const size_t n = static_cast<size_t>(std::min<uint64_t>(wanted - done, size_ - position_));
                if (filePosition_ != position_ && !SeekFile(file_, position_)) {
                    filePosition_ = kUnknown;
                    break;
                }
                const size_t got = std::fread(to + done, 1, n, file_);
                filePosition_ = got == n ? position_ + got : kUnknown;
                position_ += got;
                done += got;
                if (got < n) break;
                continue;
            }
            if (!Fill()) break;
        }
        const size_t offset = static_cast<size_t>(position_ - windowStart_);
        const size_t n = std::min(wanted - done, windowSize_ - offset);
        std::memcpy(to + done, window_ + offset, n);
        done += n;
        position_ += n;
    }
    return done;
}

size_t ByteSource::Read(void* out, size_t wanted) {
    const size_t done = ReadUpTo(out, wanted);
    if (done < wanted) cutShort_ = true;
    return done;
}

bool RegularFileSize(FILE* file, uint64_t* size) {
#ifdef _WIN32
    struct _stat64 status;
    if (_fstat64(_fileno(file), &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return false;
#else
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return false;
#endif
    *size = static_cast<uint64_t>(status.st_size);
    return true;
}

}  // namespace bzcli
