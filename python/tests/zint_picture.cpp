// Writes one PDF417 symbol, encoded and drawn by libzint, as an 8-bit grey
// BMP file, for the Python module's tests to read with payloads of their
// own choosing:
//
//   bzdecode_zint_picture OUT.bmp PAYLOAD_HEX COLUMNS LEVEL MODULE_PX TILT_DEGREES
//                         [eci=N] [macro=INDEX,COUNT,ID]
//
// COLUMNS 0 and LEVEL -1 leave the choice to libzint. eci=N puts an ECI
// designator of value N before the data; macro=INDEX,COUNT,ID makes the
// symbol segment INDEX (from 1) of COUNT of the file ID (digits). Exit
// status 0 when the file was written.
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

using Request = bztest::SymbolRequest;

// Takes "eci=N" or "macro=INDEX,COUNT,ID".
bool TakeOption(const std::string& option, Request* request) {
    if (option.rfind("eci=", 0) == 0) {
        request->eci = std::atoi(option.c_str() + 4);
        return request->eci > 0;
    }
    if (option.rfind("macro=", 0) == 0) {
        const std::string value = option.substr(6);
        const size_t first = value.find(','), second = value.find(',', first + 1);
        if (first == std::string::npos || second == std::string::npos) return false;
        request->appendIndex = std::atoi(value.substr(0, first).c_str());
        request->appendCount = std::atoi(value.substr(first + 1, second - first - 1).c_str());
        request->appendId = value.substr(second + 1);
        return request->appendCount >= 2 && request->appendIndex >= 1 &&
               request->appendIndex <= request->appendCount && request->appendId.size() < 32;
    }
    return false;
}


}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) {
        std::fprintf(stderr, "usage: bzdecode_zint_picture OUT.bmp PAYLOAD_HEX COLUMNS LEVEL "
                             "MODULE_PX TILT_DEGREES [eci=N] [macro=INDEX,COUNT,ID]\n");
        return 2;
    }
    Request request;
    if (!HexToBytes(argv[2], &request.payload) || request.payload.empty()) {
        std::fprintf(stderr, "payload is not hex: %s\n", argv[2]);
        return 2;
    }
    request.dataColumns = std::atoi(argv[3]);
    request.ecLevel = std::atoi(argv[4]);
    for (int i = 7; i < argc; ++i) {
        if (!TakeOption(argv[i], &request)) {
            std::fprintf(stderr, "not an option: %s\n", argv[i]);
            return 2;
        }
    }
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
