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
#else
#define VELMORA_VECTOR_CLONES
#endif

#if defined(__GNUC__)
#define VELMORA_INLINE inline __attribute__((always_inline))
#define VELMORA_NOINLINE __attribute__((noinline))
#else
#define VELMORA_INLINE inline
#define VELMORA_NOINLINE
#endif
