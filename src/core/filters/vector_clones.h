#pragma once

// Marks a function whose loops run over the curve's 1024 points: on x86-64
// ELF systems GCC builds it twice, for AVX2 and for the baseline, and the
// loader picks the one the processor runs. Both execute the same IEEE
// operations in the same order (no FMA), so they give the same numbers.
// Elsewhere (Windows, other compilers) it marks nothing.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__ELF__)
#define KORVELL_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define KORVELL_VECTOR_CLONES
#endif
