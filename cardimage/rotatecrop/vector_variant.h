// How the rotate-and-crop methods are compiled for speed. Their loops are
// written so that the compiler can vectorise them. On x86 (both targets)
// the method sources are compiled more than once: for the baseline of the
// target (SSE2), for the AVX2 generation of processors, and the bilinear
// methods for AVX-512 as well (the AVX2 forms, which the compiler then
// builds with mask registers); method_variants.cpp runs the best variant
// that the machine supports. Every variant does the same integer and
// double operations, each rounded as written (no contraction into fused
// multiply-add), so all produce the same bytes. VELMORA_INLINE makes sure
// the frame and its samplers are compiled into each method.
//
// The build names the variant a source is compiled for
// (VELMORA_LANE_VARIANT: baseline, avx2 or avx512); every other source,
// the tests' included, sees the baseline. The traversal's inline functions
// and the types built on lane vectors live in a namespace of that name
// (VELMORA_BEGIN_VARIANT ... VELMORA_END_VARIANT), inline in cardimage, so
// that two compilations of one inline function never meet as one symbol
// at link time: the linker would keep either copy for both.
#pragma once

#ifndef VELMORA_LANE_VARIANT
#define VELMORA_LANE_VARIANT baseline
#endif
#define VELMORA_BEGIN_VARIANT inline namespace VELMORA_LANE_VARIANT {
#define VELMORA_END_VARIANT }

// Where the methods are compiled for SSE2 alone (the baseline variant on
// x86), a lane vector of 256 bits is two SSE registers, and the compiler
// splits only its plain arithmetic into the two halves: its conditions,
// comparisons, divisions and most of its shuffles and conversions would go
// lane by lane. The lane helpers then work on each half themselves
// (lane_vectors.h).
#if defined(__SSE2__) && !defined(__AVX__)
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
