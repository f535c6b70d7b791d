// The reader engine on a known symbol with damage the fuzzer chooses
// (pixels painted, rows cut, noise): it may fail to read the symbol, but
// any bytes it reports are exactly the symbol's payload.
//
// Input: pairs of (position, value) paintings, then a polarity bit.
#include <string>
#include <vector>

#include "bzreader.h"
#include "fuzz_input.h"
#include "support/zint_render.h"

namespace {

struct Known {
    std::string payload;
    bztest::GreyPicture picture;
};

const Known& Symbol() {
    static const Known known = [] {
        Known k;
        k.payload = "Fuzzed damage must never change these bytes: 0123456789";
        bztest::SymbolRequest request;
        request.payload = k.payload;
        request.dataColumns = 4;
        request.ecLevel = 3;
        bztest::ZintSymbol symbol;
        std::string error;
        if (!bztest::EncodePdf417(request, &symbol, &error)) bzfuzz::Fail("libzint refused");
        bztest::RenderOptions options;
        options.moduleWidth = 2;
        options.rowHeight = 6;
        options.tiltDegrees = 23.0;
        k.picture = bztest::RenderSymbol(symbol, options);
        return k;
    }();
    return known;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Known& known = Symbol();
    std::vector<uint8_t> pixels = known.picture.pixels;
    bzfuzz::Input in(data, size);
    const bool invert = in.Byte() & 1;
    const int32_t paintings = in.In(0, 400);
    for (int32_t k = 0; k < paintings; ++k) {
        const size_t at = (static_cast<size_t>(in.U16()) << 8 | in.Byte()) % pixels.size();
        const int32_t run = in.In(1, 40);
        const uint8_t value = in.Byte();
        for (int32_t i = 0; i < run && at + static_cast<size_t>(i) < pixels.size(); ++i)
            pixels[at + static_cast<size_t>(i)] = value;
    }
    if (invert)
        for (uint8_t& v : pixels) v = static_cast<uint8_t>(255 - v);
    bzreader::GreyView view;
    view.data = pixels.data();
    view.width = known.picture.width;
    view.height = known.picture.height;
    bzreader::ReadOptions options;
    options.effort = bzreader::Effort::Fast;
    const bzreader::ReadResult r = bzreader::Read(view, options);
    if (r.status == bzreader::Status::Ok)
        bzfuzz::Check(std::string(r.payload.begin(), r.payload.end()) == known.payload,
                      "the engine reports only the symbol's own bytes");
    return 0;
}
