// The reader engine on a known symbol with damage the fuzzer chooses
// (pixels painted, a corner cut away, the polarity turned): it may fail to
// read the symbol, but any bytes it reports are exactly the symbol's
// payload. One symbol is tilted with two-pixel modules; the other has
// one-pixel modules, which only the look at twice the size (Normal effort)
// reads.
//
// Input: a flags byte (polarity, symbol, effort), a cut corner (which and
// how far, 0 for none), then (position, run, value) paintings.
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

Known Render(const char* payload, int moduleWidth, int rowHeight, double tilt) {
    Known k;
    k.payload = payload;
    bztest::SymbolRequest request;
    request.payload = k.payload;
    request.dataColumns = 4;
    request.ecLevel = 3;
    bztest::ZintSymbol symbol;
    std::string error;
    if (!bztest::EncodePdf417(request, &symbol, &error)) bzfuzz::Fail("libzint refused");
    bztest::RenderOptions options;
    options.moduleWidth = moduleWidth;
    options.rowHeight = rowHeight;
    options.tiltDegrees = tilt;
    k.picture = bztest::RenderSymbol(symbol, options);
    return k;
}

bzreader::ReadResult ReadPicture(const std::vector<uint8_t>& pixels, const Known& known,
                                 bzreader::Effort effort) {
    bzreader::GreyView view;
    view.data = pixels.data();
    view.width = known.picture.width;
    view.height = known.picture.height;
    bzreader::ReadOptions options;
    options.effort = effort;
    return bzreader::Read(view, options);
}

// Undamaged, each symbol reads at the least effort that is meant to read
// it; otherwise the check below would hold for want of any read at all.
Known Checked(Known known, bzreader::Effort effort) {
    const bzreader::ReadResult r = ReadPicture(known.picture.pixels, known, effort);
    bzfuzz::Check(r.status == bzreader::Status::Ok &&
                      std::string(r.payload.begin(), r.payload.end()) == known.payload,
                  "the known symbol reads undamaged");
    return known;
}

const Known& Symbol(bool fine) {
    static const Known tilted =
        Checked(Render("Fuzzed damage must never change these bytes: 0123456789", 2, 6, 23.0),
                bzreader::Effort::Fast);
    static const Known small = Checked(Render("Fine modules, read at twice the size", 1, 3, 0.0),
                                       bzreader::Effort::Normal);
    return fine ? small : tilted;
}

// Paints white over the corner of the picture (0 top left, clockwise)
// reaching fraction / 16 of each side in.
void CutCorner(int corner, int fraction, int32_t width, int32_t height, std::vector<uint8_t>* pixels) {
    const int32_t w = width * fraction / 16, h = height * fraction / 16;
    const int32_t x0 = corner == 1 || corner == 2 ? width - w : 0;
    const int32_t y0 = corner >= 2 ? height - h : 0;
    for (int32_t y = y0; y < y0 + h; ++y)
        for (int32_t x = x0; x < x0 + w; ++x)
            (*pixels)[static_cast<size_t>(y) * width + x] = 255;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bzfuzz::Input in(data, size);
    const uint8_t flags = in.Byte();
    const Known& known = Symbol(flags & 2);
    const int32_t width = known.picture.width, height = known.picture.height;
    std::vector<uint8_t> pixels = known.picture.pixels;
    const uint8_t cut = in.Byte();
    if (cut & 0x3C) CutCorner(cut & 3, (cut >> 2) & 15, width, height, &pixels);
    const int32_t paintings = in.In(0, 400);
    for (int32_t k = 0; k < paintings; ++k) {
        const size_t at = (static_cast<size_t>(in.U16()) << 8 | in.Byte()) % pixels.size();
        const int32_t run = in.In(1, 40);
        const uint8_t value = in.Byte();
        for (int32_t i = 0; i < run && at + static_cast<size_t>(i) < pixels.size(); ++i)
            pixels[at + static_cast<size_t>(i)] = value;
    }
    if (flags & 1)
        for (uint8_t& v : pixels) v = static_cast<uint8_t>(255 - v);
    const bzreader::ReadResult r = ReadPicture(
        pixels, known, flags & 4 ? bzreader::Effort::Normal : bzreader::Effort::Fast);
    if (r.status == bzreader::Status::Ok)
        bzfuzz::Check(std::string(r.payload.begin(), r.payload.end()) == known.payload,
                      "the engine reports only the symbol's own bytes");
    return 0;
}
