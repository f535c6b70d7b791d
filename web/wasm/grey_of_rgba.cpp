// RGBA pixels to the engine's grey inside the module, by the package's
// rule (web/lib/input.js greyOfRgba, the command-line tool's): the mean of
// red, green and blue, truncated, laid over white by its alpha. A loop
// without branches or divisions, which clang turns into WebAssembly SIMD:
// in JavaScript the same takes about a fifth of a read.
#include <cstdint>

#include <emscripten/emscripten.h>

extern "C" {

// grey[i] from rgba[4i ... 4i + 3] for i in [0, pixels): both hold that
// many pixels, and grey may be rgba itself (each pixel is written no later
// than it is read).
EMSCRIPTEN_KEEPALIVE void bzw_grey_of_rgba(const uint8_t* rgba, uint8_t* grey, int32_t pixels) {
    for (int32_t i = 0; i < pixels; ++i) {
        const uint32_t red = rgba[4 * i], green = rgba[4 * i + 1], blue = rgba[4 * i + 2];
        const uint32_t alpha = rgba[4 * i + 3];
        // s / 3 for every s <= 765, and x / 255 for every x <= 65152, as
        // a product and a shift (checked for every value by the unit
        // test). Opaque pixels give their mean: (255 mean + 127) / 255.
        const uint32_t mean = ((red + green + blue) * 43691u) >> 17;
        const uint32_t over = mean * alpha + 255u * (255u - alpha) + 127u;
        grey[i] = static_cast<uint8_t>((over * 32897u) >> 23);
    }
}

}  // extern "C"
