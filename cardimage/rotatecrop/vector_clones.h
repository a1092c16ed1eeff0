// How the rotate-and-crop methods are compiled for speed. Their loops are
// written so that the compiler can vectorise them; on x86-64 Linux with
// GCC each method is also compiled for the AVX2 generation of processors
// and the loader picks the variant the machine runs (target clones). Every
// variant does the same integer and double operations, each rounded as
// written (no contraction into fused multiply-add), so all produce the
// same bytes. VELMORA_INLINE makes sure the frame and its samplers are
// compiled into each variant.
#pragma once

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__) && \
    !defined(VELMORA_NO_TARGET_CLONES)
#define VELMORA_VECTOR_CLONES \
  __attribute__((target_clones("default", "arch=x86-64-v3")))
#define VELMORA_HAS_VECTOR_CLONES 1
#else
#define VELMORA_VECTOR_CLONES
#define VELMORA_HAS_VECTOR_CLONES 0
#endif

// Where the methods are compiled for SSE2 alone (the 32-bit Windows build,
// or x86-64 without target clones), a lane vector of 256 bits is two SSE
// registers, and the compiler splits only its plain arithmetic into the
// two halves: its conditions, comparisons, divisions and most of its
// shuffles and conversions would go lane by lane. The lane helpers
// then work on each half themselves (lane_vectors.h). The target clones'
// default variant keeps the forms of the AVX2 variant, which it shares
// its source with.
#if defined(__SSE2__) && !defined(__AVX__) && !VELMORA_HAS_VECTOR_CLONES
#define VELMORA_SSE2_LANES 1
#else
#define VELMORA_SSE2_LANES 0
#endif

#if defined(__GNUC__)
#define VELMORA_INLINE inline __attribute__((always_inline))
#define VELMORA_NOINLINE __attribute__((noinline))
#else
#define VELMORA_INLINE inline
#define VELMORA_NOINLINE
#endif
