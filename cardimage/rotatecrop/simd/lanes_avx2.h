// The lane operations of lanes.h at the AVX2 level (the avx2 and avx512
// variants): mostly the compilers' generic vector operations, which they
// lower to one AVX2 instruction or a few, and AVX2 intrinsics where the
// generic form would take more. Each gives the value of the lane-wise
// scalar operation.
#pragma once

// Included by lanes.h alone, between its types and its common operations.

namespace cardimage {
VELMORA_BEGIN_VARIANT
namespace lanes {

// value in every lane (as a shuffle of one lane, which compilers turn
// into one broadcast; a list of eight copies may become eight inserts).
VELMORA_INLINE Doubles SplatDouble(double value) {
  const HalfDoubles one = {value};
  const HalfDoubles half = __builtin_shufflevector(one, one, 0, 0, 0, 0);
  return Doubles{half, half};
}
VELMORA_INLINE Ints SplatInt(int32_t value) {
  const Ints one = {value};
  return __builtin_shufflevector(one, one, 0, 0, 0, 0, 0, 0, 0, 0);
}
VELMORA_INLINE TwoBlockWords SplatWord(uint16_t value) { return TwoBlockWords{} + value; }

VELMORA_INLINE Ints Join(HalfInts low, HalfInts high) {
  return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
}

// Truncation toward zero, as a cast of each lane.
VELMORA_INLINE Ints Truncate(Doubles value) {
  return Join(__builtin_convertvector(value.low, HalfInts), __builtin_convertvector(value.high, HalfInts));
}

VELMORA_INLINE Doubles ToDoubles(Ints value) {
  const HalfInts low = __builtin_shufflevector(value, value, 0, 1, 2, 3);
  const HalfInts high = __builtin_shufflevector(value, value, 4, 5, 6, 7);
  return Doubles{__builtin_convertvector(low, HalfDoubles), __builtin_convertvector(high, HalfDoubles)};
}

// Each lane's whole part, as a double: ToDoubles(Truncate(value)) for
// every lane inside the int range, in one rounding toward zero.
VELMORA_INLINE Doubles WholeParts(Doubles value) {
  const int kTowardZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
  return Doubles{(HalfDoubles)_mm256_round_pd((__m256d)value.low, kTowardZero),
                 (HalfDoubles)_mm256_round_pd((__m256d)value.high, kTowardZero)};
}

// (a >= 0) & (b >= 0) lane by lane, all bits set or none in 32-bit lanes
// (the 64-bit masks' low halves, picked by one shuffle).
VELMORA_INLINE Ints BothNotNegative(Doubles a, Doubles b) {
  const HalfDoubles zero = {0.0, 0.0, 0.0, 0.0};
  const HalfWide low = (a.low >= zero) & (b.low >= zero);
  const HalfWide high = (a.high >= zero) & (b.high >= zero);
  return __builtin_shufflevector((Ints)low, (Ints)high, 0, 2, 4, 6, 8, 10, 12, 14);
}

// Lanes of a where mask is set, of b elsewhere. GCC's vector conditional
// becomes one blend instruction; clang's may not, its bit operations do.
template <class Vector>
VELMORA_INLINE Vector SelectLanes(Vector mask, Vector a, Vector b) {
#if defined(__clang__)
  return (a & mask) | (b & ~mask);
#else
  return mask ? a : b;
#endif
}

// Lane-wise comparisons of eight 32-bit and sixteen 16-bit lanes: all bits
// set where they hold, none elsewhere.
VELMORA_INLINE Ints Equal(Ints a, Ints b) { return a == b; }
VELMORA_INLINE Ints Greater(Ints a, Ints b) { return a > b; }
VELMORA_INLINE Ints GreaterEqual(Ints a, Ints b) { return a >= b; }
VELMORA_INLINE Ints LessEqual(Ints a, Ints b) { return a <= b; }

VELMORA_INLINE TwoBlockWords Equal(TwoBlockWords a, TwoBlockWords b) { return (TwoBlockWords)(a == b); }
// a < bound, unsigned (bound at least 1).
VELMORA_INLINE TwoBlockWords Below(TwoBlockWords a, uint16_t bound) { return (TwoBlockWords)(a < bound); }

// The smaller of a and b in each lane.
VELMORA_INLINE TwoBlockWords Min(TwoBlockWords a, TwoBlockWords b) {
#if defined(__clang__)
  const TwoBlockWords less = (TwoBlockWords)(a < b);
  return (a & less) | (b & ~less);
#else
  return a < b ? a : b;
#endif
}

// Each byte plus one, at most 255 (both bytes of every 16-bit lane).
VELMORA_INLINE TwoBlockWords NextLevels(TwoBlockWords pairs) {
  return (TwoBlockWords)_mm256_adds_epu8((__m256i)pairs, _mm256_set1_epi8(1));
}

// The upper 16 bits of each lane's 32-bit product a * b.
VELMORA_INLINE TwoBlockWords MultiplyHigh(TwoBlockWords a, TwoBlockWords b) {
  return (TwoBlockWords)_mm256_mulhi_epu16((__m256i)a, (__m256i)b);
}

// JoinBlocks(ToShorts(first), ToShorts(second)): the low 16 bits of each
// lane, first's then second's, which on x86 (little-endian) are the even
// 16-bit halves of the two vectors, picked by one shuffle (two masks, a
// pack and a permutation, where the two conversions and the join take
// seven instructions).
VELMORA_INLINE TwoBlockShorts JoinLowHalves(Ints first, Ints second) {
  return __builtin_shufflevector((TwoBlockShorts)first, (TwoBlockShorts)second, 0, 2, 4, 6, 8, 10, 12, 14, 16,
                                 18, 20, 22, 24, 26, 28, 30);
}

// table[index[k] & 15] in each byte lane k.
VELMORA_INLINE SixteenBytes ShuffleBytes(SixteenBytes table, SixteenBytes index) {
#if defined(__clang__)
  SixteenBytes result;
  for (int k = 0; k < 16; ++k) result[k] = table[index[k] & 15];
  return result;
#else
  return __builtin_shuffle(table, index);
#endif
}

// The eight lanes of a mask (all bits set or none) as bytes.
VELMORA_INLINE EightBytes MaskBytes(Ints mask) { return LowBytes(ToShorts(mask)); }

// Sixteen levels of at most 255 as bytes.
VELMORA_INLINE SixteenBytes NarrowLevels(TwoBlockWords levels) {
  const __m256i words = (__m256i)levels;
  return (SixteenBytes)_mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// The lanes in reverse order.
VELMORA_INLINE EightBytes Reversed(EightBytes value) {
  return __builtin_shufflevector(value, value, 7, 6, 5, 4, 3, 2, 1, 0, 8, 9, 10, 11, 12, 13, 14, 15);
}

// True when every lane of mask is set.
VELMORA_INLINE bool AllSet(Ints mask) {
  Ints folded = mask & __builtin_shufflevector(mask, mask, 4, 5, 6, 7, 0, 1, 2, 3);
  folded &= __builtin_shufflevector(folded, folded, 2, 3, 0, 1, 6, 7, 4, 5);
  folded &= __builtin_shufflevector(folded, folded, 1, 0, 3, 2, 5, 4, 7, 6);
  return folded[0] != 0;
}

// True when some lane has a bit set.
VELMORA_INLINE bool AnySet(TwoBlockWords value) {
  return !_mm256_testz_si256((__m256i)value, (__m256i)value);
}

}  // namespace lanes
VELMORA_END_VARIANT
}  // namespace cardimage
