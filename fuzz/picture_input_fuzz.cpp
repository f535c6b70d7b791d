// The reader tool's picture input fed arbitrary file bytes in every format
// it recognises (BMP, PNG, JPEG, PGM): it ends with a code of the library's
// table, and a loaded picture is as large as it says.
#include <cstdio>
#include <string>

#include "bzdecode.h"
#include "fuzz_input.h"
#include "picture_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = bzfuzz::ScratchFile(".picture");
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    bzcli::Picture picture;
    std::string detail;
    const int result = picture.Load(path, &detail);
    if (result == BzOk) {
        const BzBarImage* record = picture.record();
        bzfuzz::Check(record->image != nullptr && record->width > 0 && record->height >= 0,
                      "a loaded picture has pixels");
        unsigned sum = 0;
        for (int64_t i = 0; i < static_cast<int64_t>(record->width) * record->height; ++i)
            sum += record->image[i];  // every pixel is readable
        volatile unsigned sink = sum;
        (void)sink;
    } else {
        bzfuzz::Check(result >= 0x201 && result <= 0x303, "a code of the library's table");
    }
    return 0;
}
