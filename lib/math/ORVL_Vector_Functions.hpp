// Cosines, sines and exponentials of whole arrays of floats: the C library's cosf, sinf and expf bit for bit,
// cosines and sines rounded once from double, and cosines, sines and exponentials in single precision.
#pragma once

namespace ORVL_Vector_Functions {

// c[i] = cos x[i] and, when with_sines, s[i] = sin x[i] for i < n: the C library's cosf and sinf bit for bit.
// Evaluated in double (reduction by pi/2 in two parts, the polynomials of the standard double kernels) and
// rounded once; values near a midpoint between floats, and arguments beyond +-1e5 or not finite, are the
// library's own. Without with_sines, s is not written. x, c and s are distinct arrays.
void Cos_Sin(int n, const float* x, float* c, float* s, bool with_sines);

// y[i] = exp x[i] for i < n: the C library's expf bit for bit, evaluated the same way (arguments beyond +-87
// or not finite, and values near a midpoint, by the library).
void Exp(int n, const float* x, float* y);

// Cos_Sin without the library's lanes near a midpoint: each value is the double evaluation (within 1e-11 of the
// exact value) rounded once, so it is the exact value rounded to the nearest float but within about 0.0002 units
// of a midpoint, where the C library (within 0.561 units) may give the neighbour: about 13 values in a thousand
// differ from the library's by one unit of the last place (12.9-13.1 per mille of the cosines and of the sines of
// arguments drawn evenly from +-pi to +-1e5 with glibc 2.36; tools/vector_functions/trig_library_differences.cpp).
// Arguments beyond +-1e5 or not finite, and sines that are zero or subnormal, are the library's.
void Cos_Sin_Rounded(int n, const float* x, float* c, float* s, bool with_sines);

// Cos_Sin evaluated in single precision, eight lanes to a vector register: each value within about one unit of
// the last place of the exact value (not always the nearer float). Arguments beyond +-8192 or not finite are
// those of Cos_Sin_Rounded.
void Cos_Sin_Single(int n, const float* x, float* c, float* s, bool with_sines);

// Exp evaluated in single precision, eight lanes to a vector register: each value within about one unit of the last
// place of the exact value. Arguments beyond +-87 or not finite take the library's value.
void Exp_Single(int n, const float* x, float* y);

}  // namespace ORVL_Vector_Functions
