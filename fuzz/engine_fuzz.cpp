// The reader engine on arbitrary pictures: every call ends with one of its
// statuses, and a reported symbol carries bytes within the buffer's size.
//
// Input: width and height (1 ... 400), then the pixels.
#include <vector>

#include "bzreader.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    bzfuzz::Input in(data, size);
    const int32_t width = in.In(1, 400);
    const int32_t height = in.In(1, 400);
    const std::vector<uint8_t> pixels = in.Rest(static_cast<size_t>(width) * height);
    bzreader::GreyView view;
    view.data = pixels.data();
    view.width = width;
    view.height = height;
    bzreader::ReadOptions options;
    options.effort = bzreader::Effort::Fast;
    const std::vector<bzreader::ReadResult> all = bzreader::ReadAll(view, options);
    for (const bzreader::ReadResult& r : all) {
        bzfuzz::Check(r.status == bzreader::Status::Ok, "ReadAll returns reads only");
        bzfuzz::Check(r.payload.size() <= 2999, "payload within the buffer");
        bzfuzz::Check(r.rows >= 3 && r.rows <= 90 && r.dataColumns >= 1 && r.dataColumns <= 30,
                      "a legal layout");
    }
    return 0;
}
