// Eight-lane vectors for the traversal's inner loops, in the compilers'
// portable vector types (GCC and clang): every operation is the lane-wise
// form of the scalar one (IEEE double additions, subtractions and
// products, truncating conversions, 32-bit integer arithmetic), so a
// block of eight points computes exactly what eight single points would.
// Each target lowers them to its own vector unit (SSE2, AVX2, ...).
// Where SSE2 is the only vector unit (VELMORA_SSE2_LANES, see
// vector_variant.h), a 256-bit vector is two registers, and the helpers
// whose operations the compiler would do lane by lane there take its
// halves through SSE2 themselves.
#pragma once

#include <stdint.h>
#include <string.h>

#include "rotatecrop/vector_variant.h"

#if VELMORA_SSE2_LANES
#include <emmintrin.h>
#elif defined(__AVX__)
#include <immintrin.h>
#endif

#if defined(__GNUC__)
// The vectors fill one AVX register or two SSE2 ones; the functions are
// always inlined, so no vector crosses a call and the ABI note does not
// apply.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace cardimage {
VELMORA_BEGIN_VARIANT
namespace lanes {

const int kLanes = 8;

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

#if VELMORA_SSE2_LANES || defined(__AVX__)
VELMORA_INLINE void StoreEightBytes(void* to, EightBytes value) {
  _mm_storel_epi64(static_cast<__m128i*>(to), (__m128i)value);
}
VELMORA_INLINE EightBytes LoadEightBytes(const void* from) {
  return (EightBytes)_mm_loadl_epi64(static_cast<const __m128i*>(from));
}
#else
VELMORA_INLINE void StoreEightBytes(void* to, EightBytes value) { memcpy(to, &value, kLanes); }
VELMORA_INLINE EightBytes LoadEightBytes(const void* from) {
  EightBytes value = {};
  memcpy(&value, from, kLanes);
  return value;
}
#endif

#if VELMORA_SSE2_LANES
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
#endif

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

// value in every lane (as a shuffle of one lane, which compilers turn
// into one broadcast; a list of eight copies may become eight inserts).
VELMORA_INLINE Doubles SplatDouble(double value) {
#if VELMORA_SSE2_LANES
  const __m128i two = _mm_castpd_si128(_mm_set1_pd(value));
  const HalfDoubles half = FromHalves<HalfDoubles>(two, two);
  return Doubles{half, half};
#else
  const HalfDoubles one = {value};
  const HalfDoubles half = __builtin_shufflevector(one, one, 0, 0, 0, 0);
  return Doubles{half, half};
#endif
}

VELMORA_INLINE Ints SplatInt(int32_t value) {
#if VELMORA_SSE2_LANES
  const __m128i half = _mm_set1_epi32(value);
  return FromHalves<Ints>(half, half);
#else
  const Ints one = {value};
  return __builtin_shufflevector(one, one, 0, 0, 0, 0, 0, 0, 0, 0);
#endif
}

VELMORA_INLINE TwoBlockWords SplatWord(uint16_t value) {
#if VELMORA_SSE2_LANES
  const __m128i half = _mm_set1_epi16(static_cast<short>(value));
  return FromHalves<TwoBlockWords>(half, half);
#else
  return TwoBlockWords{} + value;
#endif
}

VELMORA_INLINE Ints Join(HalfInts low, HalfInts high) {
#if VELMORA_SSE2_LANES
  return FromHalves<Ints>((__m128i)low, (__m128i)high);
#else
  return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
#endif
}

// Truncation toward zero, as a cast of each lane.
VELMORA_INLINE Ints Truncate(Doubles value) {
  return Join(__builtin_convertvector(value.low, HalfInts), __builtin_convertvector(value.high, HalfInts));
}

#if VELMORA_SSE2_LANES
// Four 32-bit lanes as doubles, two lanes a conversion.
VELMORA_INLINE HalfDoubles FourToDoubles(__m128i four) {
  return FromHalves<HalfDoubles>(
      _mm_castpd_si128(_mm_cvtepi32_pd(four)),
      _mm_castpd_si128(_mm_cvtepi32_pd(_mm_shuffle_epi32(four, _MM_SHUFFLE(3, 2, 3, 2)))));
}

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
#endif

VELMORA_INLINE Doubles ToDoubles(Ints value) {
#if VELMORA_SSE2_LANES
  return Doubles{FourToDoubles(LowHalf(value)), FourToDoubles(HighHalf(value))};
#else
  const HalfInts low = __builtin_shufflevector(value, value, 0, 1, 2, 3);
  const HalfInts high = __builtin_shufflevector(value, value, 4, 5, 6, 7);
  return Doubles{__builtin_convertvector(low, HalfDoubles), __builtin_convertvector(high, HalfDoubles)};
#endif
}

// Each lane's whole part, as a double: the value of ToDoubles(Truncate(value))
// for every lane inside the int range.
VELMORA_INLINE Doubles WholeParts(Doubles value) {
#if defined(__AVX__)
  const int kTowardZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
  return Doubles{(HalfDoubles)_mm256_round_pd((__m256d)value.low, kTowardZero),
                 (HalfDoubles)_mm256_round_pd((__m256d)value.high, kTowardZero)};
#else
  return ToDoubles(Truncate(value));
#endif
}

// (a >= 0) & (b >= 0) lane by lane, all bits set or none in 32-bit lanes
// (the 64-bit masks' low halves, picked by one shuffle).
VELMORA_INLINE Ints BothNotNegative(Doubles a, Doubles b) {
#if VELMORA_SSE2_LANES
  return FromHalves<Ints>(FourNotNegative(a.low, b.low), FourNotNegative(a.high, b.high));
#else
  const HalfDoubles zero = {0.0, 0.0, 0.0, 0.0};
  const HalfWide low = (a.low >= zero) & (b.low >= zero);
  const HalfWide high = (a.high >= zero) & (b.high >= zero);
  return __builtin_shufflevector((Ints)low, (Ints)high, 0, 2, 4, 6, 8, 10, 12, 14);
#endif
}

VELMORA_INLINE Shorts ToShorts(Ints value) { return __builtin_convertvector(value, Shorts); }
VELMORA_INLINE Ints ToInts(Shorts value) { return __builtin_convertvector(value, Ints); }

// Lanes of a where mask is set, of b elsewhere (mask lanes all bits set or
// none). GCC's vector conditional becomes one blend instruction where the
// target has it; with SSE2 alone it would go lane by lane, and the bit
// operations go a register half at a time.
#if defined(__GNUC__) && !defined(__clang__) && !VELMORA_SSE2_LANES
#define VELMORA_SELECT(mask, a, b) ((mask) ? (a) : (b))
#else
#define VELMORA_SELECT(mask, a, b) (((a) & (mask)) | ((b) & ~(mask)))
#endif

// Lane-wise comparisons of eight 32-bit and sixteen 16-bit lanes: all bits
// set where they hold, none elsewhere.
VELMORA_INLINE Ints Equal(Ints a, Ints b) {
#if VELMORA_SSE2_LANES
  return FromHalves<Ints>(_mm_cmpeq_epi32(LowHalf(a), LowHalf(b)), _mm_cmpeq_epi32(HighHalf(a), HighHalf(b)));
#else
  return a == b;
#endif
}
VELMORA_INLINE Ints Greater(Ints a, Ints b) {
#if VELMORA_SSE2_LANES
  return FromHalves<Ints>(_mm_cmpgt_epi32(LowHalf(a), LowHalf(b)), _mm_cmpgt_epi32(HighHalf(a), HighHalf(b)));
#else
  return a > b;
#endif
}
VELMORA_INLINE Ints GreaterEqual(Ints a, Ints b) {
#if VELMORA_SSE2_LANES
  return ~Greater(b, a);
#else
  return a >= b;
#endif
}
VELMORA_INLINE Ints LessEqual(Ints a, Ints b) {
#if VELMORA_SSE2_LANES
  return ~Greater(a, b);
#else
  return a <= b;
#endif
}
// a lies in low .. high (inclusive).
VELMORA_INLINE Ints Within(Ints a, Ints low, Ints high) { return GreaterEqual(a, low) & LessEqual(a, high); }

VELMORA_INLINE TwoBlockWords Equal(TwoBlockWords a, TwoBlockWords b) {
#if VELMORA_SSE2_LANES
  return FromHalves<TwoBlockWords>(_mm_cmpeq_epi16(LowHalf(a), LowHalf(b)),
                                   _mm_cmpeq_epi16(HighHalf(a), HighHalf(b)));
#else
  return (TwoBlockWords)(a == b);
#endif
}
// a < bound, unsigned (bound at least 1).
VELMORA_INLINE TwoBlockWords Below(TwoBlockWords a, uint16_t bound) {
#if VELMORA_SSE2_LANES
  // a < bound exactly where a minus (bound - 1), saturating at 0, is 0.
  const __m128i last = _mm_set1_epi16(static_cast<short>(bound - 1));
  const __m128i zero = _mm_setzero_si128();
  return FromHalves<TwoBlockWords>(_mm_cmpeq_epi16(_mm_subs_epu16(LowHalf(a), last), zero),
                                   _mm_cmpeq_epi16(_mm_subs_epu16(HighHalf(a), last), zero));
#else
  return (TwoBlockWords)(a < bound);
#endif
}

VELMORA_INLINE Ints Select(Ints mask, Ints a, Ints b) { return VELMORA_SELECT(mask, a, b); }
VELMORA_INLINE Shorts Select(Shorts mask, Shorts a, Shorts b) { return VELMORA_SELECT(mask, a, b); }
VELMORA_INLINE TwoBlockWords Select(TwoBlockWords mask, TwoBlockWords a, TwoBlockWords b) {
  return VELMORA_SELECT(mask, a, b);
}
VELMORA_INLINE SixteenBytes Select(SixteenBytes mask, SixteenBytes a, SixteenBytes b) {
  return VELMORA_SELECT(mask, a, b);
}

#if VELMORA_SSE2_LANES
// The eight 16-bit lanes of words in reverse order.
VELMORA_INLINE __m128i ReversedWords(__m128i words) {
  const __m128i low = _mm_shufflelo_epi16(words, _MM_SHUFFLE(0, 1, 2, 3));
  const __m128i halves = _mm_shufflehi_epi16(low, _MM_SHUFFLE(0, 1, 2, 3));
  return _mm_shuffle_epi32(halves, _MM_SHUFFLE(1, 0, 3, 2));
}
#endif

// The smaller of a and b in each lane.
VELMORA_INLINE TwoBlockWords Min(TwoBlockWords a, TwoBlockWords b) {
#if VELMORA_SSE2_LANES
  // a minus what a exceeds b by (unsigned saturating subtraction).
  const __m128i low = LowHalf(a), high = HighHalf(a);
  return FromHalves<TwoBlockWords>(_mm_sub_epi16(low, _mm_subs_epu16(low, LowHalf(b))),
                                   _mm_sub_epi16(high, _mm_subs_epu16(high, HighHalf(b))));
#elif defined(__clang__)
  const TwoBlockWords less = (TwoBlockWords)(a < b);
  return (a & less) | (b & ~less);
#else
  return a < b ? a : b;
#endif
}

// Each byte plus one, at most 255 (both bytes of every 16-bit lane).
VELMORA_INLINE TwoBlockWords NextLevels(TwoBlockWords pairs) {
#if defined(__AVX2__)
  return (TwoBlockWords)_mm256_adds_epu8((__m256i)pairs, _mm256_set1_epi8(1));
#else
  const ThirtyTwoBytes bytes = (ThirtyTwoBytes)pairs;
  const ThirtyTwoBytes next = bytes + 1;
  return (TwoBlockWords)(next | (ThirtyTwoBytes)(next == 0));  // 255 + 1 wraps to 0: back to 255
#endif
}

// The upper 16 bits of each lane's 32-bit product a * b.
VELMORA_INLINE TwoBlockWords MultiplyHigh(TwoBlockWords a, TwoBlockWords b) {
#if VELMORA_SSE2_LANES
  return FromHalves<TwoBlockWords>(_mm_mulhi_epu16(LowHalf(a), LowHalf(b)),
                                   _mm_mulhi_epu16(HighHalf(a), HighHalf(b)));
#elif defined(__AVX2__)
  return (TwoBlockWords)_mm256_mulhi_epu16((__m256i)a, (__m256i)b);
#else
  typedef uint32_t Products __attribute__((vector_size(2 * kLanes * sizeof(uint32_t))));
  const Products product = __builtin_convertvector(a, Products) * __builtin_convertvector(b, Products);
  return __builtin_convertvector(product >> 16, TwoBlockWords);
#endif
}

VELMORA_INLINE TwoBlockShorts JoinBlocks(Shorts first, Shorts second) {
  return __builtin_shufflevector(first, second, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
}

#if VELMORA_SSE2_LANES
// Four 32-bit lanes' low 16 bits, sign-extended.
VELMORA_INLINE __m128i LowSixteenBits(__m128i four) { return _mm_srai_epi32(_mm_slli_epi32(four, 16), 16); }
#endif

// JoinBlocks(ToShorts(first), ToShorts(second)): the low 16 bits of each
// lane, first's then second's. On a little-endian target those are the
// even 16-bit halves of the two vectors, picked by one shuffle (two
// masks, a pack and a permutation on AVX2, where the two conversions and
// the join take seven instructions).
VELMORA_INLINE TwoBlockShorts JoinLowHalves(Ints first, Ints second) {
#if VELMORA_SSE2_LANES
  // Each lane's low 16 bits sign-extended (which the signed saturating
  // pack then keeps as they are), four lanes a register.
  const __m128i firstWords = _mm_packs_epi32(LowSixteenBits(LowHalf(first)), LowSixteenBits(HighHalf(first)));
  const __m128i secondWords =
      _mm_packs_epi32(LowSixteenBits(LowHalf(second)), LowSixteenBits(HighHalf(second)));
  return FromHalves<TwoBlockShorts>(firstWords, secondWords);
#elif defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  return __builtin_shufflevector((TwoBlockShorts)first, (TwoBlockShorts)second, 0, 2, 4, 6, 8, 10, 12, 14, 16,
                                 18, 20, 22, 24, 26, 28, 30);
#else
  return JoinBlocks(ToShorts(first), ToShorts(second));
#endif
}

// Sixteen bytes from p (the caller makes sure that they lie in its buffer).
VELMORA_INLINE SixteenBytes LoadSixteen(const unsigned char* from) {
  SixteenBytes value;
  memcpy(&value, from, sizeof value);
  return value;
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

// The low bytes of the eight lanes, lane 0 first.
VELMORA_INLINE EightBytes LowBytes(Shorts value) {
  const SixteenBytes bytes = (SixteenBytes)value;
  return __builtin_shufflevector(bytes, bytes, 0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
}

// The eight lanes of a mask (all bits set or none) as bytes.
VELMORA_INLINE EightBytes MaskBytes(Ints mask) {
#if VELMORA_SSE2_LANES
  const __m128i words = _mm_packs_epi32(LowHalf(mask), HighHalf(mask));
  return (EightBytes)_mm_packs_epi16(words, words);
#else
  return LowBytes(ToShorts(mask));
#endif
}

// Sixteen levels of at most 255 as bytes.
VELMORA_INLINE SixteenBytes NarrowLevels(TwoBlockWords levels) {
#if VELMORA_SSE2_LANES
  return (SixteenBytes)_mm_packus_epi16(LowHalf(levels), HighHalf(levels));
#elif defined(__AVX2__)
  const __m256i words = (__m256i)levels;
  return (SixteenBytes)_mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
#else
  return __builtin_convertvector(levels, SixteenBytes);
#endif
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

// The lanes in reverse order.
VELMORA_INLINE EightBytes Reversed(EightBytes value) {
#if VELMORA_SSE2_LANES
  // No byte shuffle: reversed as words.
  const __m128i words = ReversedWords(_mm_unpacklo_epi8((__m128i)value, _mm_setzero_si128()));
  return (EightBytes)_mm_packus_epi16(words, words);
#else
  return __builtin_shufflevector(value, value, 7, 6, 5, 4, 3, 2, 1, 0, 8, 9, 10, 11, 12, 13, 14, 15);
#endif
}

// value clamped to 0 .. top.
VELMORA_INLINE Ints Clamp(Ints value, int32_t top) {
  value &= Greater(value, SplatInt(0));
  const Ints above = Greater(value, SplatInt(top));
  return Select(above, SplatInt(top), value);
}

// True when every lane of mask is set.
VELMORA_INLINE bool AllSet(Ints mask) {
#if VELMORA_SSE2_LANES
  return _mm_movemask_epi8(_mm_and_si128(LowHalf(mask), HighHalf(mask))) == 0xFFFF;
#else
  Ints folded = mask & __builtin_shufflevector(mask, mask, 4, 5, 6, 7, 0, 1, 2, 3);
  folded &= __builtin_shufflevector(folded, folded, 2, 3, 0, 1, 6, 7, 4, 5);
  folded &= __builtin_shufflevector(folded, folded, 1, 0, 3, 2, 5, 4, 7, 6);
  return folded[0] != 0;
#endif
}

// True when some lane has a bit set.
VELMORA_INLINE bool AnySet(TwoBlockWords value) {
#if VELMORA_SSE2_LANES
  const __m128i either = _mm_or_si128(LowHalf(value), HighHalf(value));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(either, _mm_setzero_si128())) != 0xFFFF;
#elif defined(__AVX__)
  return !_mm256_testz_si256((__m256i)value, (__m256i)value);
#else
  uint64_t words[sizeof value / sizeof(uint64_t)];
  memcpy(words, &value, sizeof value);
  return (words[0] | words[1] | words[2] | words[3]) != 0;
#endif
}

#if VELMORA_SSE2_LANES
// Whether the lanes' columns x run xMin, xMin + 1, ... xMin + 7 (1), or
// xMin + 7 down to xMin (-1), or neither (0): then a block's pixels in
// one source row are eight bytes in a row, forward or backward, which SSE2
// reads without a byte shuffle.
VELMORA_INLINE int SequentialColumns(Ints x, int32_t xMin) {
  const Ints steps = x - SplatInt(xMin);
  const Ints forward = {0, 1, 2, 3, 4, 5, 6, 7};
  const Ints backward = {7, 6, 5, 4, 3, 2, 1, 0};
  return AllSet(Equal(steps, forward)) ? 1 : AllSet(Equal(steps, backward)) ? -1 : 0;
}
#endif

}  // namespace lanes
VELMORA_END_VARIANT
}  // namespace cardimage
