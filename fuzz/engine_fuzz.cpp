// The reader engine on arbitrary pictures: every call ends with one of its
// statuses, and a reported symbol carries bytes within the buffer's size.
//
// Input: width (16 bits, 1 ... 600); height (the low 12 bits, 1 ... 600),
// with the effort (bits 12-13: Fast, Normal, Thorough, Fast) and padding
// bytes at each row's end (bits 14-15) above it; then the pixels. The
// decode target's seeds, whose heights are under 4096, run at Fast
// without padding.
#include <vector>

#include "bzreader.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bzfuzz::Input in(data, size);
    const int32_t width = in.In(1, 600);
    const uint16_t heightField = in.U16();
    const int32_t height = 1 + (heightField & 0x0FFF) % 600;
    const int32_t stride = width + (heightField >> 14);
    // The last row ends at its last pixel, so a read of its padding is caught.
    const std::vector<uint8_t> pixels =
        in.Rest(static_cast<size_t>(stride) * (height - 1) + static_cast<size_t>(width));
    bzreader::GreyView view;
    view.data = pixels.data();
    view.width = width;
    view.height = height;
    view.stride = stride;
    bzreader::ReadOptions options;
    const int effort = (heightField >> 12) & 3;
    options.effort = effort == 1   ? bzreader::Effort::Normal
                     : effort == 2 ? bzreader::Effort::Thorough
                                   : bzreader::Effort::Fast;
    const std::vector<bzreader::ReadResult> all = bzreader::ReadAll(view, options);
    for (const bzreader::ReadResult& r : all) {
        bzfuzz::Check(r.status == bzreader::Status::Ok, "ReadAll returns reads only");
        bzfuzz::Check(r.payload.size() <= 2999, "payload within the buffer");
        bzfuzz::Check(r.rows >= 3 && r.rows <= 90 && r.dataColumns >= 1 && r.dataColumns <= 30,
                      "a legal layout");
    }
    return 0;
}
