// Eight-lane vectors for the fast forms' inner loops, in the compilers'
// vector types (GCC and clang): every operation is the lane-wise form of
// the scalar one of the plain form (IEEE double additions, subtractions
// and products, truncating conversions, 32-bit integer arithmetic), so a
// block of eight points computes exactly what eight single points would.
// The operations whose best form differs between the two instruction
// levels are in lanes_sse2.h (a 256-bit vector as two SSE registers) and
// lanes_avx2.h; this file holds the types and the operations common to
// both.
#pragma once

#include <stdint.h>
#include <string.h>

#include <immintrin.h>

#include "rotatecrop/simd/traversal_records.h"
#include "rotatecrop/simd/vector_variant.h"

namespace cardimage {
VELMORA_BEGIN_VARIANT
namespace lanes {

const int kLanes = kBlockPoints;

typedef int32_t Ints __attribute__((vector_size(kLanes * sizeof(int32_t))));
typedef int32_t HalfInts __attribute__((vector_size(kLanes / 2 * sizeof(int32_t))));
typedef double HalfDoubles __attribute__((vector_size(kLanes / 2 * sizeof(double))));
typedef int64_t HalfWide __attribute__((vector_size(kLanes / 2 * sizeof(int64_t))));

typedef int16_t Shorts __attribute__((vector_size(kLanes * sizeof(int16_t))));
typedef int16_t TwoBlockShorts __attribute__((vector_size(2 * kLanes * sizeof(int16_t))));
typedef uint16_t TwoBlockWords __attribute__((vector_size(2 * kLanes * sizeof(uint16_t))));
typedef unsigned char SixteenBytes __attribute__((vector_size(2 * kLanes)));
// Eight byte lanes, one a point, in the low half of a 16-byte vector (its
// bytes 8 .. 15 carry nothing). An 8-byte vector type of its own would do,
// but the i686 compiler turns its every operation into byte-wise integer
// code, as it has no SSE form for it; stores and loads move the low eight
// bytes alone (StoreEightBytes, LoadEightBytes).
typedef SixteenBytes EightBytes;

typedef unsigned char ThirtyTwoBytes __attribute__((vector_size(4 * kLanes)));

// Eight 24-bit pixels as a run stores them: blue, green and red of each,
// in the order of the run's bytes (a backward run's last pixel first).
struct ColourRun {
  SixteenBytes head;  // bytes 0 .. 15
  EightBytes tail;    // bytes 16 .. 23
};

VELMORA_INLINE void StoreEightBytes(void* to, EightBytes value) {
  _mm_storel_epi64(static_cast<__m128i*>(to), (__m128i)value);
}
VELMORA_INLINE EightBytes LoadEightBytes(const void* from) {
  return (EightBytes)_mm_loadl_epi64(static_cast<const __m128i*>(from));
}

// The eight bytes from p as one word, the first in the lowest bits (x86
// is little-endian).
VELMORA_INLINE uint64_t EightBytesAt(const unsigned char* p) {
  uint64_t word;
  memcpy(&word, p, sizeof word);
  return word;
}

// Eight doubles as two vectors of four, the width of one AVX register:
// compilers lower such vectors well, wider ones poorly.
struct Doubles {
  HalfDoubles low, high;
};

VELMORA_INLINE Doubles operator+(Doubles a, Doubles b) { return Doubles{a.low + b.low, a.high + b.high}; }
VELMORA_INLINE Doubles operator-(Doubles a, Doubles b) { return Doubles{a.low - b.low, a.high - b.high}; }
VELMORA_INLINE Doubles operator*(Doubles a, Doubles b) { return Doubles{a.low * b.low, a.high * b.high}; }
VELMORA_INLINE Doubles operator-(Doubles a) { return Doubles{-a.low, -a.high}; }

VELMORA_INLINE Doubles LoadDoubles(const double* from) {
  Doubles value;
  memcpy(&value.low, from, sizeof value.low);
  memcpy(&value.high, from + kLanes / 2, sizeof value.high);
  return value;
}

VELMORA_INLINE Ints LoadInts(const int32_t* from) {
  Ints value;
  memcpy(&value, from, sizeof value);
  return value;
}

VELMORA_INLINE void StoreInts(int32_t* to, Ints value) { memcpy(to, &value, sizeof value); }

VELMORA_INLINE Shorts ToShorts(Ints value) { return __builtin_convertvector(value, Shorts); }
VELMORA_INLINE Ints ToInts(Shorts value) { return __builtin_convertvector(value, Ints); }

VELMORA_INLINE TwoBlockShorts JoinBlocks(Shorts first, Shorts second) {
  return __builtin_shufflevector(first, second, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

// Sixteen bytes from p (the caller makes sure that they lie in its buffer).
VELMORA_INLINE SixteenBytes LoadSixteen(const unsigned char* from) {
  SixteenBytes value;
  memcpy(&value, from, sizeof value);
  return value;
}

// The low bytes of the eight lanes, lane 0 first.
VELMORA_INLINE EightBytes LowBytes(Shorts value) {
  const SixteenBytes bytes = (SixteenBytes)value;
  return __builtin_shufflevector(bytes, bytes, 0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
}

}  // namespace lanes
VELMORA_END_VARIANT
}  // namespace cardimage

#if VELMORA_SSE2_LANES
#include "rotatecrop/simd/lanes_sse2.h"
#else
#include "rotatecrop/simd/lanes_avx2.h"
#endif

namespace cardimage {
VELMORA_BEGIN_VARIANT
namespace lanes {

// a lies in low .. high (inclusive).
VELMORA_INLINE Ints Within(Ints a, Ints low, Ints high) { return GreaterEqual(a, low) & LessEqual(a, high); }

// Lanes of a where mask is set, of b elsewhere (mask lanes all bits set or
// none).
VELMORA_INLINE Ints Select(Ints mask, Ints a, Ints b) { return SelectLanes(mask, a, b); }
VELMORA_INLINE Shorts Select(Shorts mask, Shorts a, Shorts b) { return SelectLanes(mask, a, b); }
VELMORA_INLINE TwoBlockWords Select(TwoBlockWords mask, TwoBlockWords a, TwoBlockWords b) {
  return SelectLanes(mask, a, b);
}
VELMORA_INLINE SixteenBytes Select(SixteenBytes mask, SixteenBytes a, SixteenBytes b) {
  return SelectLanes(mask, a, b);
}

// value clamped to 0 .. top.
VELMORA_INLINE Ints Clamp(Ints value, int32_t top) {
  value &= Greater(value, SplatInt(0));
  const Ints above = Greater(value, SplatInt(top));
  return Select(above, SplatInt(top), value);
}

// Sixteen lanes' colours (blueGreen: blue | green << 8, red: red, each
// lane at most 255) as two runs: lanes 0 .. 7 forward, lanes 8 .. 15
// backward. Each output byte is picked from its own 128-bit half, so a
// target with byte shuffles does each run's part in one.
VELMORA_INLINE void PackColourRuns(TwoBlockWords blueGreen, TwoBlockWords red, ColourRun& forward,
                                   ColourRun& backward) {
  const ThirtyTwoBytes bg = (ThirtyTwoBytes)blueGreen;
  const ThirtyTwoBytes r = (ThirtyTwoBytes)red;
  // Byte 3 m + c of a run: channel c of its pixel m (lane m forward,
  // lane 15 - m backward); blue and green from bg, red from r (32 + ...).
  const ThirtyTwoBytes heads =
      __builtin_shufflevector(bg, r, 0, 1, 32, 2, 3, 34, 4, 5, 36, 6, 7, 38, 8, 9, 40, 10, 30, 31, 62, 28, 29,
                              60, 26, 27, 58, 24, 25, 56, 22, 23, 54, 20);
  const ThirtyTwoBytes tails =
      __builtin_shufflevector(bg, r, 11, 42, 12, 13, 44, 14, 15, 46, 0, 0, 0, 0, 0, 0, 0, 0, 21, 52, 18, 19,
                              50, 16, 17, 48, 0, 0, 0, 0, 0, 0, 0, 0);
  forward.head = __builtin_shufflevector(heads, heads, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  backward.head =
      __builtin_shufflevector(heads, heads, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
  forward.tail = __builtin_shufflevector(tails, tails, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  backward.tail =
      __builtin_shufflevector(tails, tails, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
}

}  // namespace lanes
VELMORA_END_VARIANT
}  // namespace cardimage
