// RGBA pixels to the engine's grey inside the module, by the package's
// rule (web/lib/input.js greyOfRgba, the command-line tool's): the mean of
// red, green and blue, truncated, laid over white by its alpha. Sixteen
// pixels at a time in WebAssembly SIMD, without branches or divisions:
// in JavaScript the same took about a fifth of a read.
#include <cstdint>

#include <emscripten/emscripten.h>
#include <wasm_simd128.h>

namespace {

// s / 3 for every s <= 765, and x / 255 for every x <= 65152, as a product
// and a shift (the unit test checks every sum and alpha against the
// JavaScript rule). Opaque pixels give their mean: (255 mean + 127) / 255.
constexpr uint32_t kThird = 43691, kThirdShift = 17;
constexpr uint32_t kOver255 = 32897, kOver255Shift = 23;

inline uint8_t GreyOf(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    const uint32_t mean = ((red + green + blue) * kThird) >> kThirdShift;
    return static_cast<uint8_t>(((mean * alpha + 255u * (255u - alpha) + 127u) * kOver255) >> kOver255Shift);
}

// Four pixels, one in each 32-bit lane (red lowest), to their greys in the
// lanes' low bytes. Every product fits 32 bits.
inline v128_t GreyOfFour(v128_t pixels) {
    const v128_t byte = wasm_i32x4_splat(0xff);
    const v128_t sum = wasm_i32x4_add(wasm_i32x4_add(wasm_v128_and(pixels, byte),
                                                     wasm_v128_and(wasm_u32x4_shr(pixels, 8), byte)),
                                      wasm_v128_and(wasm_u32x4_shr(pixels, 16), byte));
    const v128_t alpha = wasm_u32x4_shr(pixels, 24);
    const v128_t mean = wasm_u32x4_shr(wasm_i32x4_mul(sum, wasm_i32x4_splat(kThird)), kThirdShift);
    const v128_t over = wasm_i32x4_add(
        wasm_i32x4_add(wasm_i32x4_mul(mean, alpha), wasm_i32x4_mul(wasm_i32x4_sub(byte, alpha), byte)),
        wasm_i32x4_splat(127));
    return wasm_u32x4_shr(wasm_i32x4_mul(over, wasm_i32x4_splat(kOver255)), kOver255Shift);
}

}  // namespace

extern "C" {

// grey[i] from rgba[4i ... 4i + 3] for i in [0, pixels): both hold that
// many pixels, and grey may be rgba itself (each group of sixteen is
// written after it is read, below the groups still to read).
EMSCRIPTEN_KEEPALIVE void bzw_grey_of_rgba(const uint8_t* rgba, uint8_t* grey, int32_t pixels) {
    int32_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        const uint8_t* from = rgba + 4 * static_cast<intptr_t>(i);
        const v128_t a = GreyOfFour(wasm_v128_load(from));
        const v128_t b = GreyOfFour(wasm_v128_load(from + 16));
        const v128_t c = GreyOfFour(wasm_v128_load(from + 32));
        const v128_t d = GreyOfFour(wasm_v128_load(from + 48));
        // Every lane is at most 255: the saturating narrowings keep it.
        wasm_v128_store(grey + i, wasm_u8x16_narrow_i16x8(wasm_i16x8_narrow_i32x4(a, b), wasm_i16x8_narrow_i32x4(c, d)));
    }
    for (; i < pixels; ++i) {
        const uint8_t* p = rgba + 4 * static_cast<intptr_t>(i);
        grey[i] = GreyOf(p[0], p[1], p[2], p[3]);
    }
}

}  // extern "C"
