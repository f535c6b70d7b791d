// Writes the decode target's seeds: each BMP given, loaded by the library,
// as width and height (16 bits each, little-endian) followed by its pixels.
//
//   fuzz_make_seeds OUTDIR picture.bmp...
#include <cstdio>
#include <string>

#include "bzdecode.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: fuzz_make_seeds OUTDIR picture.bmp...\n");
        return 2;
    }
    int written = 0;
    for (int i = 2; i < argc; ++i) {
        BzBarImage record;
        BzPDF417Init(&record);
        if (BzLoadBmpfile(argv[i], &record) != BzOk || record.width > 1024 || record.height > 1024) {
            BzPDF417MemoryFree(&record);
            continue;
        }
        const std::string path = std::string(argv[1]) + "/seed_" + std::to_string(i) + ".raw";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file != nullptr) {
            const unsigned char head[4] = {
                static_cast<unsigned char>(record.width - 1), static_cast<unsigned char>((record.width - 1) >> 8),
                static_cast<unsigned char>(record.height - 1), static_cast<unsigned char>((record.height - 1) >> 8)};
            std::fwrite(head, 1, 4, file);
            std::fwrite(record.image, 1, static_cast<size_t>(record.width) * record.height, file);
            std::fclose(file);
            ++written;
        }
        BzPDF417MemoryFree(&record);
    }
    std::printf("%d seeds\n", written);
    return written > 0 ? 0 : 1;
}
