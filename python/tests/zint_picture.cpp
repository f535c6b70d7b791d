// Writes one PDF417 symbol, encoded and drawn by libzint, as an 8-bit grey
// BMP file, for the Python module's tests to read with payloads of their
// own choosing:
//
//   bzdecode_zint_picture OUT.bmp PAYLOAD_HEX COLUMNS LEVEL MODULE_PX TILT_DEGREES
//
// COLUMNS 0 and LEVEL -1 leave the choice to libzint. Exit status 0 when
// the file was written.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/zint_render.h"

namespace {

bool HexToBytes(const std::string& hex, std::string* bytes) {
    if (hex.size() % 2 != 0) return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = hex.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2) return false;
        bytes->push_back(static_cast<char>(value));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: bzdecode_zint_picture OUT.bmp PAYLOAD_HEX COLUMNS LEVEL "
                             "MODULE_PX TILT_DEGREES\n");
        return 2;
    }
    bztest::SymbolRequest request;
    if (!HexToBytes(argv[2], &request.payload) || request.payload.empty()) {
        std::fprintf(stderr, "payload is not hex: %s\n", argv[2]);
        return 2;
    }
    request.dataColumns = std::atoi(argv[3]);
    request.ecLevel = std::atoi(argv[4]);
    bztest::ZintSymbol symbol;
    std::string error;
    if (!bztest::EncodePdf417(request, &symbol, &error)) {
        std::fprintf(stderr, "libzint: %s\n", error.c_str());
        return 1;
    }
    bztest::RenderOptions options;
    options.moduleWidth = std::atoi(argv[5]);
    options.rowHeight = 3 * options.moduleWidth;
    options.quietZone = 3;
    options.tiltDegrees = std::atof(argv[6]);
    if (!bztest::WriteBmp(bztest::RenderSymbol(symbol, options), 8, argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
