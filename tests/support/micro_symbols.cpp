#include "support/micro_symbols.h"

#include <cstddef>

namespace bztest {

bool MicroSymbolOfVersion(int columns, int rows, std::string* payload, ZintSymbol* symbol) {
    // Mixed letters and digits: text compaction with sub-mode changes, so
    // that lengths step through every version.
    for (int length = 1; length <= 400; ++length) {
        std::string text;
        for (int i = 0; i < length; ++i) text.push_back(i % 5 == 4 ? static_cast<char>('0' + i % 10)
                                                                    : static_cast<char>('A' + (i * 7) % 26));
        SymbolRequest request;
        request.family = ZintFamily::Micro;
        request.dataColumns = columns;
        request.payload = text;
        std::string error;
        ZintSymbol made;
        if (!EncodePdf417(request, &made, &error)) return false;
        if (made.rows > rows) return false;
        if (made.rows == rows) {
            *payload = text;
            *symbol = made;
            return true;
        }
    }
    return false;
}

GreyPicture QuarterTurned(const GreyPicture& picture, int quarterTurns) {
    GreyPicture out = picture;
    for (int turn = 0; turn < (quarterTurns % 4 + 4) % 4; ++turn) {
        GreyPicture turned;
        turned.width = out.height;
        turned.height = out.width;
        turned.pixels.resize(out.pixels.size());
        // Clockwise: the source's bottom-left goes to the top-left.
        for (int y = 0; y < turned.height; ++y)
            for (int x = 0; x < turned.width; ++x)
                turned.pixels[static_cast<size_t>(y) * turned.width + x] =
                    out.pixels[static_cast<size_t>(out.height - 1 - x) * out.width + y];
        out = std::move(turned);
    }
    return out;
}

}  // namespace bztest
