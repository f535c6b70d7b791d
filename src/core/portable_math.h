// Sine, cosine, arc tangent and hypotenuse from +, -, *, / and sqrt only.
// Those five are correctly rounded on every platform we build for (SSE2 or
// WebAssembly doubles, no fused multiply-add), so these functions give the
// same bits everywhere, where the C libraries' own (glibc, musl, MinGW's)
// differ in the last bit now and then. The reader engine computes its
// geometry through them so that a picture reads the same on Linux, Windows
// and in the browser.
#ifndef BZDECODE_CORE_PORTABLE_MATH_H
#define BZDECODE_CORE_PORTABLE_MATH_H

namespace bz {

// sin(x) and cos(x), x in radians. Within 1 ulp of the true value for
// |x| < 1.6e6 (2^20 quarter turns), where the reduction by pi/2 is exact
// to about 2^-130; beyond that x is first taken modulo the double nearest
// 2 pi, which loses the true period's bits (the result stays in [-1, 1]
// and the same on every platform). NaN and infinities give NaN;
// sin keeps the sign of a zero.
double PortableSin(double x);
double PortableCos(double x);

// The angle of (x, y) in [-pi, pi], as atan2(y, x): within 1 ulp, with
// the C library's handling of zeros (signed), infinities and NaN.
double PortableAtan2(double y, double x);

// sqrt(x^2 + y^2) without overflow or underflow on the way, within 1 ulp;
// infinite when either is infinite (even with a NaN), NaN for a NaN.
double PortableHypot(double x, double y);

}  // namespace bz

#endif
