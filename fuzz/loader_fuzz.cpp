// The BMP loader fed arbitrary file bytes, into a record that already holds
// a picture of the library's own: whatever the file, the outcome is one of
// the loader's codes and the record is left as its state table says.
#include <cstdio>
#include <cstring>

#include "bzdecode.h"
#include "core/memory.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = bzfuzz::ScratchFile();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    static BzBarImage record;
    BzPDF417Init(&record);
    record.image = static_cast<unsigned char*>(bz::AllocateBytes(6));  // an earlier picture
    record.width = 3;
    record.height = 2;
    std::memset(record.data, 0x5A, sizeof record.data);
    record.dataLength = 77;

    const int result = BzLoadBmpfile(path.c_str(), &record);
    switch (result) {
        case BzOk:
            bzfuzz::Check(record.image != nullptr && record.width > 0 && record.height >= 0,
                          "a load reports a picture");
            {
                // Every pixel is readable (AddressSanitizer watches the reads).
                unsigned sum = 0;
                for (int64_t i = 0; i < static_cast<int64_t>(record.width) * record.height; ++i)
                    sum += record.image[i];
                volatile unsigned sink = sum;
                (void)sink;
            }
            break;
        case BzErrFileRead:
        case BzErrBadHeader:
        case BzErrBitCount:
        case BzErrCompressed:
        case BzErrMemory:
            bzfuzz::Check(record.image == nullptr, "a failed load leaves no picture");
            break;
        default:
            bzfuzz::Fail("a code the loader does not give");
    }
    bzfuzz::Check(record.dataLength == 77 && record.data[0] == 0x5A &&
                      record.data[sizeof record.data - 1] == 0x5A,
                  "the loader never writes the result");
    BzPDF417MemoryFree(&record);
    return 0;
}
