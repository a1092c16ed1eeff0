// The lane operations of lanes.h where SSE2 is the only vector unit (the
// sse2 variant): a 256-bit vector is two SSE registers, and the compiler
// splits only its plain arithmetic into the two halves (its conditions,
// comparisons, divisions and most of its shuffles and conversions would go
// lane by lane), so these operations take the halves through SSE2
// themselves. Each gives the value of the lane-wise scalar operation.
#pragma once

// Included by lanes.h alone, between its types and its common operations.

namespace cardimage {
VELMORA_BEGIN_VARIANT
namespace lanes {

// The two halves of a 256-bit vector as SSE registers, and back.
template <class Vector>
VELMORA_INLINE __m128i LowHalf(Vector value) {
  __m128i half;
  memcpy(&half, &value, sizeof half);
  return half;
}
template <class Vector>
VELMORA_INLINE __m128i HighHalf(Vector value) {
  __m128i half;
  memcpy(&half, reinterpret_cast<const unsigned char*>(&value) + sizeof half, sizeof half);
  return half;
}
template <class Vector>
VELMORA_INLINE Vector FromHalves(__m128i low, __m128i high) {
  static_assert(sizeof(Vector) == 2 * sizeof(__m128i), "two halves");
  Vector value;
  memcpy(&value, &low, sizeof low);
  memcpy(reinterpret_cast<unsigned char*>(&value) + sizeof low, &high, sizeof high);
  return value;
}

// value in every lane.
VELMORA_INLINE Doubles SplatDouble(double value) {
  const __m128i two = _mm_castpd_si128(_mm_set1_pd(value));
  const HalfDoubles half = FromHalves<HalfDoubles>(two, two);
  return Doubles{half, half};
}
VELMORA_INLINE Ints SplatInt(int32_t value) {
  const __m128i half = _mm_set1_epi32(value);
  return FromHalves<Ints>(half, half);
}
VELMORA_INLINE TwoBlockWords SplatWord(uint16_t value) {
  const __m128i half = _mm_set1_epi16(static_cast<short>(value));
  return FromHalves<TwoBlockWords>(half, half);
}

VELMORA_INLINE Ints Join(HalfInts low, HalfInts high) {
  return FromHalves<Ints>((__m128i)low, (__m128i)high);
}

// Truncation toward zero, as a cast of each lane.
VELMORA_INLINE Ints Truncate(Doubles value) {
  return Join(__builtin_convertvector(value.low, HalfInts), __builtin_convertvector(value.high, HalfInts));
}

// Four 32-bit lanes as doubles, two lanes a conversion.
VELMORA_INLINE HalfDoubles FourToDoubles(__m128i four) {
  return FromHalves<HalfDoubles>(
      _mm_castpd_si128(_mm_cvtepi32_pd(four)),
      _mm_castpd_si128(_mm_cvtepi32_pd(_mm_shuffle_epi32(four, _MM_SHUFFLE(3, 2, 3, 2)))));
}

VELMORA_INLINE Doubles ToDoubles(Ints value) {
  return Doubles{FourToDoubles(LowHalf(value)), FourToDoubles(HighHalf(value))};
}

// Each lane's whole part, as a double: ToDoubles(Truncate(value)) for
// every lane inside the int range.
VELMORA_INLINE Doubles WholeParts(Doubles value) { return ToDoubles(Truncate(value)); }

// (x >= 0) & (y >= 0) for four lanes, as 32-bit masks: two 64-bit masks a
// register, whose low 32-bit halves one shuffle picks.
VELMORA_INLINE __m128i FourNotNegative(HalfDoubles x, HalfDoubles y) {
  const __m128d zero = _mm_setzero_pd();
  const __m128d low = _mm_and_pd(_mm_cmpge_pd(_mm_castsi128_pd(LowHalf(x)), zero),
                                 _mm_cmpge_pd(_mm_castsi128_pd(LowHalf(y)), zero));
  const __m128d high = _mm_and_pd(_mm_cmpge_pd(_mm_castsi128_pd(HighHalf(x)), zero),
                                  _mm_cmpge_pd(_mm_castsi128_pd(HighHalf(y)), zero));
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castpd_ps(low), _mm_castpd_ps(high), _MM_SHUFFLE(2, 0, 2, 0)));
}

// (a >= 0) & (b >= 0) lane by lane, all bits set or none in 32-bit lanes.
VELMORA_INLINE Ints BothNotNegative(Doubles a, Doubles b) {
  return FromHalves<Ints>(FourNotNegative(a.low, b.low), FourNotNegative(a.high, b.high));
}

// Lanes of a where mask is set, of b elsewhere: bit operations, a register
// half at a time (a vector conditional would go lane by lane).
template <class Vector>
VELMORA_INLINE Vector SelectLanes(Vector mask, Vector a, Vector b) {
  return (a & mask) | (b & ~mask);
}

// Lane-wise comparisons of eight 32-bit and sixteen 16-bit lanes: all bits
// set where they hold, none elsewhere.
VELMORA_INLINE Ints Equal(Ints a, Ints b) {
  return FromHalves<Ints>(_mm_cmpeq_epi32(LowHalf(a), LowHalf(b)), _mm_cmpeq_epi32(HighHalf(a), HighHalf(b)));
}
VELMORA_INLINE Ints Greater(Ints a, Ints b) {
  return FromHalves<Ints>(_mm_cmpgt_epi32(LowHalf(a), LowHalf(b)), _mm_cmpgt_epi32(HighHalf(a), HighHalf(b)));
}
VELMORA_INLINE Ints GreaterEqual(Ints a, Ints b) { return ~Greater(b, a); }
VELMORA_INLINE Ints LessEqual(Ints a, Ints b) { return ~Greater(a, b); }

VELMORA_INLINE TwoBlockWords Equal(TwoBlockWords a, TwoBlockWords b) {
  return FromHalves<TwoBlockWords>(_mm_cmpeq_epi16(LowHalf(a), LowHalf(b)),
                                   _mm_cmpeq_epi16(HighHalf(a), HighHalf(b)));
}
// a < bound, unsigned (bound at least 1): exactly where a minus (bound -
// 1), saturating at 0, is 0.
VELMORA_INLINE TwoBlockWords Below(TwoBlockWords a, uint16_t bound) {
  const __m128i last = _mm_set1_epi16(static_cast<short>(bound - 1));
  const __m128i zero = _mm_setzero_si128();
  return FromHalves<TwoBlockWords>(_mm_cmpeq_epi16(_mm_subs_epu16(LowHalf(a), last), zero),
                                   _mm_cmpeq_epi16(_mm_subs_epu16(HighHalf(a), last), zero));
}

// The eight 16-bit lanes of words in reverse order.
VELMORA_INLINE __m128i ReversedWords(__m128i words) {
  const __m128i low = _mm_shufflelo_epi16(words, _MM_SHUFFLE(0, 1, 2, 3));
  const __m128i halves = _mm_shufflehi_epi16(low, _MM_SHUFFLE(0, 1, 2, 3));
  return _mm_shuffle_epi32(halves, _MM_SHUFFLE(1, 0, 3, 2));
}

// The smaller of a and b in each lane: a minus what a exceeds b by
// (unsigned saturating subtraction).
VELMORA_INLINE TwoBlockWords Min(TwoBlockWords a, TwoBlockWords b) {
  const __m128i low = LowHalf(a), high = HighHalf(a);
  return FromHalves<TwoBlockWords>(_mm_sub_epi16(low, _mm_subs_epu16(low, LowHalf(b))),
                                   _mm_sub_epi16(high, _mm_subs_epu16(high, HighHalf(b))));
}

// The upper 16 bits of each lane's 32-bit product a * b.
VELMORA_INLINE TwoBlockWords MultiplyHigh(TwoBlockWords a, TwoBlockWords b) {
  return FromHalves<TwoBlockWords>(_mm_mulhi_epu16(LowHalf(a), LowHalf(b)),
                                   _mm_mulhi_epu16(HighHalf(a), HighHalf(b)));
}

// Four 32-bit lanes' low 16 bits, sign-extended.
VELMORA_INLINE __m128i LowSixteenBits(__m128i four) { return _mm_srai_epi32(_mm_slli_epi32(four, 16), 16); }

// JoinBlocks(ToShorts(first), ToShorts(second)): the low 16 bits of each
// lane, first's then second's; each lane's low 16 bits sign-extended
// (which the signed saturating pack then keeps as they are), four lanes a
// register.
VELMORA_INLINE TwoBlockShorts JoinLowHalves(Ints first, Ints second) {
  const __m128i firstWords = _mm_packs_epi32(LowSixteenBits(LowHalf(first)), LowSixteenBits(HighHalf(first)));
  const __m128i secondWords =
      _mm_packs_epi32(LowSixteenBits(LowHalf(second)), LowSixteenBits(HighHalf(second)));
  return FromHalves<TwoBlockShorts>(firstWords, secondWords);
}

// The eight lanes of a mask (all bits set or none) as bytes.
VELMORA_INLINE EightBytes MaskBytes(Ints mask) {
  const __m128i words = _mm_packs_epi32(LowHalf(mask), HighHalf(mask));
  return (EightBytes)_mm_packs_epi16(words, words);
}

// Sixteen levels of at most 255 as bytes.
VELMORA_INLINE SixteenBytes NarrowLevels(TwoBlockWords levels) {
  return (SixteenBytes)_mm_packus_epi16(LowHalf(levels), HighHalf(levels));
}

// The lanes in reverse order; with no byte shuffle, reversed as words.
VELMORA_INLINE EightBytes Reversed(EightBytes value) {
  const __m128i words = ReversedWords(_mm_unpacklo_epi8((__m128i)value, _mm_setzero_si128()));
  return (EightBytes)_mm_packus_epi16(words, words);
}

// True when every lane of mask is set.
VELMORA_INLINE bool AllSet(Ints mask) {
  return _mm_movemask_epi8(_mm_and_si128(LowHalf(mask), HighHalf(mask))) == 0xFFFF;
}

// True when some lane has a bit set.
VELMORA_INLINE bool AnySet(TwoBlockWords value) {
  const __m128i either = _mm_or_si128(LowHalf(value), HighHalf(value));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(either, _mm_setzero_si128())) != 0xFFFF;
}

// Whether the lanes' columns x run xMin, xMin + 1, ... xMin + 7 (1), or
// xMin + 7 down to xMin (-1), or neither (0): then a block's pixels in
// one source row are eight bytes in a row, forward or backward, which SSE2
// reads without a byte shuffle.
VELMORA_INLINE int SequentialColumns(Ints x, int32_t xMin) {
  const Ints steps = x - SplatInt(xMin);
  const Ints forward = {0, 1, 2, 3, 4, 5, 6, 7};
  const Ints backward = {7, 6, 5, 4, 3, 2, 1, 0};
  if (AllSet(Equal(steps, forward))) return 1;
  return AllSet(Equal(steps, backward)) ? -1 : 0;
}

}  // namespace lanes
VELMORA_END_VARIANT
}  // namespace cardimage
