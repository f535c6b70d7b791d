#include "support/zint_render.h"

#include <zint.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace bztest {

namespace {

struct ZintDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

bool ModuleIsSet(const zint_symbol& s, int row, int column) {
    return ((s.encoded_data[row][column >> 3] >> (column & 7)) & 1) != 0;
}

// Element widths of modules[from, to) as a pattern number.
int32_t PatternNumber(const std::vector<uint8_t>& row, int from, int to) {
    int32_t number = 0;
    int runStart = from;
    for (int i = from + 1; i <= to; ++i) {
        if (i == to || row[i] != row[i - 1]) {
            number = number * 10 + (i - runStart);
            runStart = i;
        }
    }
    return number;
}

}  // namespace

bool EncodePdf417(const SymbolRequest& request, ZintSymbol* symbol, std::string* error) {
    std::unique_ptr<zint_symbol, ZintDeleter> s(ZBarcode_Create());
    if (!s) {
        *error = "ZBarcode_Create failed";
        return false;
    }
    constexpr int kSymbologies[] = {BARCODE_PDF417, BARCODE_PDF417COMP, BARCODE_MICROPDF417};
    const bool micro = request.family == ZintFamily::Micro;
    s->symbology = kSymbologies[static_cast<int>(request.family)];
    s->input_mode = DATA_MODE;
    s->option_1 = micro ? -1 : request.ecLevel;
    s->option_2 = request.dataColumns;
    s->option_3 = micro ? 0 : request.rows;
    s->eci = request.eci;
    if (request.appendCount > 0) {
        s->structapp.index = request.appendIndex;
        s->structapp.count = request.appendCount;
        std::snprintf(s->structapp.id, sizeof s->structapp.id, "%s", request.appendId.c_str());
    }
    int rc = ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char*>(request.payload.data()),
                             static_cast<int>(request.payload.size()));
    if (rc >= ZINT_ERROR) {
        *error = s->errtxt;
        return false;
    }
    symbol->rows = s->rows;
    symbol->widthModules = s->width;
    symbol->dataColumns = request.family == ZintFamily::Pdf417 ? (s->width - 1) / 17 - 4 : 0;
    symbol->ecLevel = request.ecLevel;
    symbol->modules.assign(s->rows, std::vector<uint8_t>(s->width, 0));
    for (int y = 0; y < s->rows; ++y)
        for (int x = 0; x < s->width; ++x) symbol->modules[y][x] = ModuleIsSet(*s, y, x) ? 1 : 0;
    return true;
}

std::vector<int32_t> PatternMatrix(const ZintSymbol& symbol) {
    const int columns = symbol.dataColumns + 4;
    std::vector<int32_t> matrix;
    matrix.reserve(static_cast<size_t>(symbol.rows) * columns);
    for (const auto& row : symbol.modules) {
        for (int j = 0; j < columns; ++j) {
            int from = 17 * j;
            int to = (j == columns - 1) ? symbol.widthModules : from + 17;
            matrix.push_back(PatternNumber(row, from, to));
        }
    }
    return matrix;
}

GreyPicture RenderSymbol(const ZintSymbol& symbol, const RenderOptions& options) {
    const int mw = options.moduleWidth;
    const int rh = options.rowHeight;
    const int quiet = options.quietZone * mw;
    const int symbolWidth = symbol.widthModules * mw;
    const int symbolHeight = symbol.rows * rh;

    GreyPicture flat;
    flat.width = symbolWidth + 2 * quiet;
    flat.height = symbolHeight + 2 * quiet;
    flat.pixels.assign(static_cast<size_t>(flat.width) * flat.height, options.light);
    for (int y = 0; y < symbolHeight; ++y) {
        const auto& row = symbol.modules[y / rh];
        uint8_t* line = &flat.pixels[static_cast<size_t>(y + quiet) * flat.width + quiet];
        for (int x = 0; x < symbolWidth; ++x) line[x] = row[x / mw] ? options.dark : options.light;
    }
    if (options.tiltDegrees == 0.0) return flat;

    // Turn by inverse mapping with bilinear sampling onto a canvas large
    // enough for the turned rectangle.
    const double a = options.tiltDegrees * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    GreyPicture out;
    out.width = static_cast<int32_t>(std::ceil(std::fabs(flat.width * c) + std::fabs(flat.height * s))) + 2;
    out.height = static_cast<int32_t>(std::ceil(std::fabs(flat.width * s) + std::fabs(flat.height * c))) + 2;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, options.light);
    const double icx = flat.width / 2.0, icy = flat.height / 2.0;
    const double ocx = out.width / 2.0, ocy = out.height / 2.0;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const double dx = x + 0.5 - ocx, dy = y + 0.5 - ocy;
            // Clockwise on screen (y down) by a: source = R(-a) * destination.
            const double sx = dx * c + dy * s + icx - 0.5;
            const double sy = -dx * s + dy * c + icy - 0.5;
            const int ix = static_cast<int>(std::floor(sx)), iy = static_cast<int>(std::floor(sy));
            const double fx = sx - ix, fy = sy - iy;
            auto at = [&](int px, int py) -> double {
                if (px < 0 || py < 0 || px >= flat.width || py >= flat.height) return options.light;
                return flat.pixels[static_cast<size_t>(py) * flat.width + px];
            };
            const double v = (1 - fx) * (1 - fy) * at(ix, iy) + fx * (1 - fy) * at(ix + 1, iy) +
                             (1 - fx) * fy * at(ix, iy + 1) + fx * fy * at(ix + 1, iy + 1);
            out.pixels[static_cast<size_t>(y) * out.width + x] = static_cast<uint8_t>(std::lround(v));
        }
    }
    return out;
}

bool RenderTestSymbol(const std::string& payload, const TestRender& render, GreyPicture* picture,
                      std::string* error) {
    SymbolRequest request;
    request.payload = payload;
    request.dataColumns = render.dataColumns;
    ZintSymbol symbol;
    if (!EncodePdf417(request, &symbol, error)) return false;
    RenderOptions options;
    options.moduleWidth = render.moduleWidth;
    options.rowHeight = 3 * render.moduleWidth;
    options.tiltDegrees = render.tilt;
    options.dark = render.dark;
    options.light = render.light;
    *picture = RenderSymbol(symbol, options);
    return true;
}

}  // namespace bztest
