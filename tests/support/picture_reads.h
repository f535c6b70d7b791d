// Test support: a grey picture put to the engine and to the five functions
// the one way that the tools scoring reads share (the read-rate benchmark,
// its ratchet test, the family probe, the web package's reference lines),
// so that their figures stay comparable.
#ifndef BZDECODE_TESTS_SUPPORT_PICTURE_READS_H
#define BZDECODE_TESTS_SUPPORT_PICTURE_READS_H

#include <cstdint>
#include <string>

#include "bzreader.h"
#include "support/grey_picture.h"

namespace bztest {

// The engine's view of picture's pixels: rows packed (stride = width). It
// points into picture, which must outlive it. Inline, so that a benchmark
// linking the scene support alone (no test support) can use it too.
inline bzreader::GreyView ViewOf(const GreyPicture& picture) {
    bzreader::GreyView view;
    view.data = picture.pixels.data();
    view.width = picture.width;
    view.height = picture.height;
    view.stride = picture.width;
    return view;
}

// The scene's format flag (FamilyFlag of scene_render.h) of a format the
// engine reports; 0 for a value outside the enumeration.
uint32_t FamilyFlagOf(bzreader::Format format);

// What BzPDF417Decode made of one picture: its return code and, when that
// is BzOk, the payload (empty otherwise).
struct FiveFunctionsRead {
    int code = 0;
    std::string payload;
};

// BzPDF417Decode on width x height packed pixels, which the decoder may
// change: callers pass a copy of their picture's pixels (made before any
// timing, so that a timed call measures the decode alone). The record is
// released with BzPDF417Init before returning.
FiveFunctionsRead DecodeWithFiveFunctions(uint8_t* pixels, int32_t width, int32_t height);

}  // namespace bztest

#endif
