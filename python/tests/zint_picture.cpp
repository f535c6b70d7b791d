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
#include <zint.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

struct Request {
    std::string payload;
    int dataColumns = 0;
    int ecLevel = -1;
    int eci = 0;  // 0: none
    int macroIndex = 0, macroCount = 0;  // count 0: no macro control block
    std::string macroId;
};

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
        request->macroIndex = std::atoi(value.substr(0, first).c_str());
        request->macroCount = std::atoi(value.substr(first + 1, second - first - 1).c_str());
        request->macroId = value.substr(second + 1);
        return request->macroCount >= 2 && request->macroIndex >= 1 &&
               request->macroIndex <= request->macroCount && request->macroId.size() < 32;
    }
    return false;
}

struct ZintDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

// libzint's symbol for request, its modules as the test support draws them.
bool Encode(const Request& request, bztest::ZintSymbol* symbol, std::string* error) {
    std::unique_ptr<zint_symbol, ZintDeleter> s(ZBarcode_Create());
    if (!s) {
        *error = "ZBarcode_Create failed";
        return false;
    }
    s->symbology = BARCODE_PDF417;
    s->input_mode = DATA_MODE;
    s->option_1 = request.ecLevel;
    s->option_2 = request.dataColumns;
    s->eci = request.eci;
    if (request.macroCount > 0) {
        s->structapp.index = request.macroIndex;
        s->structapp.count = request.macroCount;
        std::memcpy(s->structapp.id, request.macroId.c_str(), request.macroId.size() + 1);
    }
    const int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(request.payload.data()),
                                   static_cast<int>(request.payload.size()));
    if (rc >= ZINT_ERROR) {
        *error = s->errtxt;
        return false;
    }
    symbol->rows = s->rows;
    symbol->widthModules = s->width;
    symbol->dataColumns = (s->width - 1) / 17 - 4;
    symbol->ecLevel = request.ecLevel;
    symbol->modules.assign(s->rows, std::vector<uint8_t>(s->width, 0));
    for (int y = 0; y < s->rows; ++y)
        for (int x = 0; x < s->width; ++x)
            symbol->modules[y][x] = ((s->encoded_data[y][x >> 3] >> (x & 7)) & 1) != 0 ? 1 : 0;
    return true;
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
    if (!Encode(request, &symbol, &error)) {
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
