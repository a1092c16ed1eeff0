// How the fast forms of the rotate-and-crop methods are compiled. They are
// built on x86 only (both targets), from the sources *_methods.cpp of this
// folder, more than once: for SSE2 (the baseline of both targets), for the
// AVX2 generation of processors, and the bilinear methods for AVX-512 as
// well (the AVX2 forms, which the compiler then builds with mask
// registers); method_variants.cpp runs the best one that the machine
// supports. Every variant does the same integer and double operations,
// each rounded as written (no contraction into fused multiply-add), so
// all give the bytes of the plain form. VELMORA_INLINE makes sure the
// frame and its samplers are compiled into each method.
//
// The build names the variant a source is compiled for
// (VELMORA_LANE_VARIANT: sse2, avx2 or avx512); every other source, the
// tests' included, sees sse2. The traversal's inline functions and the
// types built on lane vectors live in a namespace of that name
// (VELMORA_BEGIN_VARIANT ... VELMORA_END_VARIANT), inline in cardimage, so
// that two compilations of one inline function never meet as one symbol
// at link time: the linker would keep either copy for both.
//
// Two instruction levels tell the code apart: SSE2 alone
// (VELMORA_SSE2_LANES: the sse2 variant), where a lane vector of 256 bits
// is two SSE registers, and AVX2 (the avx2 and avx512 variants). Files of
// this folder whose names end in _sse2.h or _avx2.h hold one level's form
// of an operation; the others are common to both.
#pragma once

#if !defined(__SSE2__) || !(defined(__x86_64__) || defined(__i386__))
#error "the fast forms need x86 with SSE2; build the plain form alone (-DVELMORA_SIMD=OFF)"
#endif

#ifndef VELMORA_LANE_VARIANT
#define VELMORA_LANE_VARIANT sse2
#endif
#define VELMORA_BEGIN_VARIANT inline namespace VELMORA_LANE_VARIANT {
#define VELMORA_END_VARIANT }

#if defined(__AVX2__)
#define VELMORA_SSE2_LANES 0
#else
#define VELMORA_SSE2_LANES 1
#endif

#define VELMORA_INLINE inline __attribute__((always_inline))
#define VELMORA_NOINLINE __attribute__((noinline))
