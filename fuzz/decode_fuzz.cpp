// The whole decode on host-owned pixels of any size and content: the
// pixels, width and height never change; on any result but 1 the record is
// byte for byte as it was; on 1 the length is within the buffer and the
// bytes end with a zero. Seeds hold real symbols (fuzz/seeds.sh), so the
// fuzzer reaches the late stages through damaged ones.
//
// Input: width and height (16 bits each, 1 ... 65536; a picture of more
// than 2^20 pixels keeps its width and as many rows as fit 2^20 pixels),
// then the pixels, repeated as often as the picture needs them: so a seed
// of a few bytes makes a thin picture 65536 pixels long.
#include <algorithm>
#include <cstring>
#include <vector>

#include "bzdecode.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bzfuzz::Input in(data, size);
    constexpr int32_t kMostPixels = 1 << 20;
    const int32_t width = in.In(1, 65536);
    const int32_t height = std::min(in.In(1, 65536), std::max(1, kMostPixels / width));
    std::vector<uint8_t> pixels = in.Rest(static_cast<size_t>(width) * height);
    const std::vector<uint8_t> original = pixels;

    static BzBarImage record;
    BzPDF417Init(&record);
    record.image = pixels.data();
    record.width = width;
    record.height = height;
    std::memset(record.data, 0xA5, sizeof record.data);
    record.dataLength = -3;
    static BzBarImage before;
    std::memcpy(&before, &record, sizeof record);

    const int result = BzPDF417Decode(&record);
    bzfuzz::Check(pixels == original, "the host's pixels are never changed");
    bzfuzz::Check(record.image == pixels.data() && record.width == width && record.height == height,
                  "the picture fields are never changed");
    if (result == BzOk) {
        bzfuzz::Check(record.dataLength >= 0 && record.dataLength <= BZ_DATA_CAPACITY - 1,
                      "the length is within the buffer");
        bzfuzz::Check(record.data[record.dataLength] == 0, "the bytes end with a zero");
    } else {
        bzfuzz::Check(result == BzNotDecoded || result == BzErrMemory || result == BzErrImageSize,
                      "a decode's codes");
        bzfuzz::Check(std::memcmp(&before, &record, sizeof record) == 0,
                      "a failed decode leaves the record as it was");
    }
    return 0;
}
