// Symbols for the reader's end-to-end tests: a payload drawn by libzint
// as a grey picture, and that picture as samples for the picture writers.
#ifndef BZDECODE_TESTS_TOOLS_READER_SYMBOLS_H
#define BZDECODE_TESTS_TOOLS_READER_SYMBOLS_H

#include <gtest/gtest.h>

#include <string>

#include "picture_writers.h"
#include "support/zint_render.h"

namespace readertest {

// A PDF417 symbol with payload in dataColumns columns, drawn at 3 pixels a
// module, dark 30 on light 230.
inline bztest::GreyPicture SymbolPicture(const std::string& payload, int dataColumns = 4) {
    bztest::SymbolRequest request;
    request.payload = payload;
    request.dataColumns = dataColumns;
    request.ecLevel = 3;
    bztest::ZintSymbol symbol;
    std::string error;
    EXPECT_TRUE(bztest::EncodePdf417(request, &symbol, &error)) << error;
    bztest::RenderOptions options;
    options.moduleWidth = 3;
    options.rowHeight = 10;
    options.quietZone = 3;
    options.dark = 30;
    options.light = 230;
    return bztest::RenderSymbol(symbol, options);
}

// The grey picture as samples of 1 (grey), 3 (the grey as red, green and
// blue) or 4 channels (and opaque alpha).
inline Samples SamplesOf(const bztest::GreyPicture& grey, int channels) {
    Samples s;
    s.width = grey.width;
    s.height = grey.height;
    s.channels = channels;
    for (uint8_t v : grey.pixels)
        for (int c = 0; c < channels; ++c) s.values.push_back(c == 3 ? 255 : v);
    return s;
}

}  // namespace readertest

#endif
