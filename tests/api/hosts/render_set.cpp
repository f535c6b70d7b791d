// Writes a seeded set of libzint symbols as 8-bit BMP files, upright and
// tilted by up to 30 degrees either way, for comparing the decodes of two
// builds of the library (this machine's and the Windows DLLs under Wine).
//
//   bzdecode_render_set OUTDIR COUNT SEED
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "support/zint_render.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bzdecode_render_set OUTDIR COUNT SEED\n");
        return 2;
    }
    const std::string directory = argv[1];
    const int count = std::atoi(argv[2]);
    std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
    auto between = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789 .,:;-/+*";
    int written = 0;
    for (int i = 0; i < count; ++i) {
        bztest::SymbolRequest request;
        const int length = between(1, 120);
        const int kind = between(0, 2);  // text, digits, arbitrary bytes
        for (int k = 0; k < length; ++k) {
            if (kind == 0) request.payload.push_back(alphabet[between(0, alphabet.size() - 1)]);
            else if (kind == 1) request.payload.push_back(static_cast<char>('0' + between(0, 9)));
            else request.payload.push_back(static_cast<char>(between(0, 255)));
        }
        request.dataColumns = between(1, 8);
        request.ecLevel = between(0, 5);
        bztest::ZintSymbol symbol;
        std::string error;
        if (!bztest::EncodePdf417(request, &symbol, &error)) {
            std::fprintf(stderr, "symbol %d: %s\n", i, error.c_str());
            return 1;
        }
        bztest::RenderOptions options;
        options.moduleWidth = between(2, 4);
        options.rowHeight = options.moduleWidth * between(3, 4);
        options.quietZone = between(2, 4);
        // Every other picture is tilted, by a whole number of tenths of a
        // degree so that the set is the same wherever it is made.
        if (i % 2 == 1) options.tiltDegrees = between(-300, 300) / 10.0;
        const bztest::GreyPicture picture = bztest::RenderSymbol(symbol, options);
        char name[32];
        std::snprintf(name, sizeof name, "render_%03d.bmp", i);
        if (!bztest::WriteBmp(picture, 8, directory + "/" + name)) {
            std::fprintf(stderr, "cannot write %s/%s\n", directory.c_str(), name);
            return 1;
        }
        ++written;
    }
    std::printf("wrote %d pictures to %s\n", written, directory.c_str());
    return 0;
}
