// Two doubles truncated to 32-bit integers, as SSE2's cvttpd2dq does, for
// the SSE2 kernels. On x86 it is that instruction. The WebAssembly build
// compiles the kernels to 128-bit WebAssembly SIMD through emscripten's SSE2
// header, whose _mm_cvttpd_epi32 converts each lane in plain code (two
// rounding calls and a branch a lane); there it is the saturating SIMD
// conversion with the lanes that x86 turns into 0x80000000 (NaN, 2^31 and
// more) set to that, so every input gives the same integers on both.
#ifndef BZDECODE_CORE_TRUNCATE_PAIRS_H
#define BZDECODE_CORE_TRUNCATE_PAIRS_H

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>

#include <cstdint>
#if defined(__EMSCRIPTEN__)
#include <wasm_simd128.h>
#endif

namespace bz {

// Lanes 0 and 1: the two doubles of `pair` truncated toward zero, or
// 0x80000000 where the result is not an int32_t (or the double is NaN);
// lanes 2 and 3: 0.
inline __m128i TruncatePair(__m128d pair) {
#if defined(__EMSCRIPTEN__)
    const v128_t value = (v128_t)pair;
    // Saturation is right below -2^31 (it gives 0x80000000 there too);
    // the lanes at 2^31 or above, or NaN, fail this comparison.
    const v128_t fits = wasm_f64x2_lt(value, wasm_f64x2_splat(2147483648.0));
    const v128_t keep = wasm_i32x4_shuffle(fits, wasm_i32x4_splat(-1), 0, 2, 4, 4);
    return (__m128i)wasm_v128_bitselect(wasm_i32x4_trunc_sat_f64x2_zero(value), wasm_i32x4_splat(INT32_MIN), keep);
#else
    return _mm_cvttpd_epi32(pair);
#endif
}

}  // namespace bz

#endif
#endif
