// Run-time choice of vector units for the butterfly loops of the transform sources.
#pragma once

// The butterfly loops are compiled for the wider vector units as well and chosen at run time; without
// contraction the results are the same bit for bit on either.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_ADDRESS__)
#define VX_FFT_SIMD __attribute__((target_clones("avx2", "default")))
#else
#define VX_FFT_SIMD
#endif
