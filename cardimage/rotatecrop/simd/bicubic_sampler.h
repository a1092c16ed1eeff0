// The bicubic sampler's fast form (methods 1, 24 and 8 bits): the plain
// form's convolution (plain/bicubic_sampler.h) of the 4 x 4 source pixels
// around the truncated source point with the CubicWeights rows of its
// phases, each row sum shifted right by 10 bits with sign, the total
// clamped to 0 .. 255 * 1024 and shifted right by 10 bits. A row of taps
// is summed by one 16-bit multiply-and-add (SSE2's pmaddwd, at both
// instruction levels), which forms the same sums exactly: every tap is a
// level of 0 .. 255 and every weight fits 16 bits, every row sum shifted
// by 10 bits lies within -24 .. 280, and all sums fit 32 bits.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <emmintrin.h>
#include "BitmapImage.h"

#include "rotatecrop/cubic_weights.h"
#include "rotatecrop/simd/cubic_weight_pairs.h"
#include "rotatecrop/simd/source_points.h"
#include "rotatecrop/simd/vector_variant.h"

namespace cardimage {
VELMORA_BEGIN_VARIANT

// The weights w0 w1 (half 0) or w2 w3 (half 1) of a phase, four times.
VELMORA_INLINE __m128i LoadWeightPair(const CubicWeightPairTable& table, int32_t phase, int half) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(table.pairs[phase][half]));
}

VELMORA_INLINE int32_t ClampedLevel(int32_t total) {
  total = total < 0 ? 0 : total;
  total = total > kCubicTotalMax ? kCubicTotalMax : total;
  return total >> kWeightShift;
}

template <int kBytesPerPixel>
struct BicubicSampler;

template <>
struct BicubicSampler<1> {
  static const int kBitCount = 8;
  static const bool kInterpolating = true;
  static const bool kBlockSampling = false;
  static size_t ScratchBytes(int) { return 0; }

  const unsigned char* base;  // the border copy
  size_t stride;
  unsigned char fill;

  BicubicSampler(const BitmapImage& bordered, const unsigned char* fillColor, void*, int)
      : base(bordered.pixels), stride(static_cast<size_t>(bordered.stride)), fill(fillColor[0]) {}

  const CubicWeightPairTable& weights = CubicWeightPairs();

  // The four rows' taps as 16-bit lanes, two rows a register, against
  // w0 .. w3 twice: each multiply-and-add gives two rows' halves, which
  // one shuffle of evens and odds adds up; the four row sums, shifted,
  // against wy0 .. wy3 give the total in two halves.
  VELMORA_INLINE unsigned char Sample(int32_t offset, int32_t phaseX, int32_t phaseY) const {
    const unsigned char* p = base + offset - stride - 1;
    uint32_t words[kCubicTaps];
    for (int r = 0; r < kCubicTaps; ++r) memcpy(&words[r], p + r * stride, sizeof words[r]);
    const __m128i taps = _mm_set_epi32(static_cast<int>(words[3]), static_cast<int>(words[2]),
                                       static_cast<int>(words[1]), static_cast<int>(words[0]));
    const __m128i zero = _mm_setzero_si128();
    const __m128i wx =
        _mm_unpacklo_epi32(LoadWeightPair(weights, phaseX, 0), LoadWeightPair(weights, phaseX, 1));
    const __m128 rows01 = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpacklo_epi8(taps, zero), wx));
    const __m128 rows23 = _mm_castsi128_ps(_mm_madd_epi16(_mm_unpackhi_epi8(taps, zero), wx));
    const __m128i rows = _mm_srai_epi32(
        _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(rows01, rows23, _MM_SHUFFLE(2, 0, 2, 0))),
                      _mm_castps_si128(_mm_shuffle_ps(rows01, rows23, _MM_SHUFFLE(3, 1, 3, 1)))),
        kWeightShift);
    const __m128i wy =
        _mm_unpacklo_epi32(LoadWeightPair(weights, phaseY, 0), LoadWeightPair(weights, phaseY, 1));
    const __m128i halves = _mm_madd_epi16(_mm_packs_epi32(rows, rows), wy);
    return static_cast<unsigned char>(
        ClampedLevel(_mm_cvtsi128_si32(halves) + _mm_cvtsi128_si32(_mm_shuffle_epi32(halves, 1))));
  }

  template <int kStep>
  VELMORA_INLINE void WriteRun(const SourcePoints& points, int first, int count, unsigned char* row,
                               int x0) const {
    for (int k = 0; k < count; ++k) {
      const int j = first + k;
      row[x0 + kStep * k] =
          points.onCard[j] ? Sample(points.offset[j], points.phaseX[j], points.phaseY[j]) : fill;
    }
  }
};

template <>
struct BicubicSampler<3> {
  static const int kBitCount = 24;
  static const bool kInterpolating = true;
  static const bool kBlockSampling = false;
  static size_t ScratchBytes(int) { return 0; }

  const unsigned char* base;  // the border copy
  size_t stride;
  unsigned char fill[3];

  BicubicSampler(const BitmapImage& bordered, const unsigned char* fillColor, void*, int)
      : base(bordered.pixels),
        stride(static_cast<size_t>(bordered.stride)),
        fill{fillColor[0], fillColor[1], fillColor[2]} {}

  const CubicWeightPairTable& weights = CubicWeightPairs();

  // One pixel from the 4 x 4 taps from p (the top-left tap's first byte).
  // Each row's sixteen bytes from p (four pixels and four bytes more,
  // inside the border copy: its right border holds eight pixels) as
  // 16-bit lanes; pixels 0 and 1, and 2 and 3, interleaved, against w0 w1
  // and w2 w3 give each channel's row sum in one multiply-and-add each.
  // The four rows' sums, shifted, interleaved in pairs the same way,
  // against wy0 wy1 and wy2 wy3 give the totals, which a shift and two
  // saturating packs clamp to a level as ClampedLevel does.
  VELMORA_INLINE void SampleColour(const unsigned char* p, int32_t phaseX, int32_t phaseY,
                                   unsigned char* out) const {
    const __m128i zero = _mm_setzero_si128();
    const __m128i wx01 = LoadWeightPair(weights, phaseX, 0);
    const __m128i wx23 = LoadWeightPair(weights, phaseX, 1);
    __m128i rows[kCubicTaps];
    for (int r = 0; r < kCubicTaps; ++r) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + r * stride));
      const __m128i low = _mm_unpacklo_epi8(bytes, zero);   // b0 g0 r0 b1 g1 r1 b2 g2
      const __m128i high = _mm_unpackhi_epi8(bytes, zero);  // r2 b3 g3 r3 ...
      const __m128i pixel1 = _mm_srli_si128(low, 6);
      const __m128i pixel2 = _mm_or_si128(_mm_srli_si128(low, 12), _mm_slli_si128(high, 4));
      const __m128i pixel3 = _mm_srli_si128(high, 2);
      const __m128i sum = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(low, pixel1), wx01),
                                        _mm_madd_epi16(_mm_unpacklo_epi16(pixel2, pixel3), wx23));
      rows[r] = _mm_srai_epi32(sum, kWeightShift);  // blue, green, red, unused
    }
    const __m128i rows02 = _mm_packs_epi32(rows[0], rows[2]);
    const __m128i rows13 = _mm_packs_epi32(rows[1], rows[3]);
    const __m128i wy01 = LoadWeightPair(weights, phaseY, 0);
    const __m128i wy23 = LoadWeightPair(weights, phaseY, 1);
    const __m128i total = _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(rows02, rows13), wy01),
                                        _mm_madd_epi16(_mm_unpackhi_epi16(rows02, rows13), wy23));
    const __m128i words = _mm_packs_epi32(_mm_srai_epi32(total, kWeightShift), zero);
    const uint32_t levels = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, zero)));
    out[0] = static_cast<unsigned char>(levels);
    out[1] = static_cast<unsigned char>(levels >> 8);
    out[2] = static_cast<unsigned char>(levels >> 16);
  }

  template <int kStep>
  VELMORA_INLINE void WriteRun(const SourcePoints& points, int first, int count, unsigned char* row,
                               int x0) const {
    for (int k = 0; k < count; ++k) {
      const int j = first + k;
      unsigned char* out = row + (x0 + kStep * k) * 3;
      if (!points.onCard[j]) {
        out[0] = fill[0];
        out[1] = fill[1];
        out[2] = fill[2];
        continue;
      }
      // Top-left tap: one pixel and one row before the truncated point.
      SampleColour(base + points.offset[j] - stride - 3, points.phaseX[j], points.phaseY[j], out);
    }
  }
};

VELMORA_END_VARIANT
}  // namespace cardimage
