// Bicubic samplers (methods 1 for 24 and 8 bits): each channel convolves
// the 4 x 4 source pixels around the truncated source point (columns and
// rows -1 .. +2) with the CubicWeights rows of its phases, in 32-bit fixed
// point: each row sum shifted right by 10 bits with sign, the total of the
// four weighted row sums clamped to 0 .. 255 * 1024 and shifted right by
// 10 bits.
//
// On x86 a row of taps is summed by one 16-bit multiply-and-add (SSE2's
// pmaddwd, see VELMORA_BICUBIC_MADD). Elsewhere a point's work is done in
// vectors of four 32-bit lanes (the compiler's vector extension): for 8
// bits the lanes are the four rows, each row's four taps read as one
// 32-bit word; for 24 bits the lanes are the channels, each tap one
// pixel's bytes. Integer arithmetic gives the same values in any layout.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "BitmapImage.h"
#include "rotatecrop/cubic_weights.h"
#include "rotatecrop/source_points.h"
#include "rotatecrop/vector_variant.h"

// Every x86 target of ours has SSE2, whose 16-bit multiply-and-add
// (pmaddwd) sums a row of taps in one instruction; the AVX2 variant uses
// it too (its 32-bit lane products are no faster).
#if defined(__SSE2__)
#define VELMORA_BICUBIC_MADD 1
#include <emmintrin.h>
#else
#define VELMORA_BICUBIC_MADD 0
#endif

namespace cardimage {
VELMORA_BEGIN_VARIANT

typedef int32_t Int32x4 __attribute__((vector_size(16)));
typedef uint32_t Uint32x4 __attribute__((vector_size(16)));

// Four bytes from p, the first in the lowest bits.
VELMORA_INLINE uint32_t LoadFourBytes(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

#if VELMORA_BICUBIC_MADD
// The 16-bit multiply-and-add forms the same sums exactly: every tap is a
// level of 0 .. 255 and every weight fits 16 bits, every row sum shifted
// by 10 bits lies within -24 .. 280, and all sums fit 32 bits.
VELMORA_INLINE __m128i LoadWeightPair(const CubicWeightPairTable& table, int32_t phase, int half) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(table.pairs[phase][half]));
}
#endif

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

#if VELMORA_BICUBIC_MADD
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
#else
  VELMORA_INLINE unsigned char Sample(int32_t offset, int32_t phaseX, int32_t phaseY) const {
    // Top-left tap: one column and one row before the truncated point.
    const unsigned char* p = base + offset - stride - 1;
    const Uint32x4 taps = {LoadFourBytes(p), LoadFourBytes(p + stride), LoadFourBytes(p + 2 * stride),
                           LoadFourBytes(p + 3 * stride)};
    const int32_t* wx = CubicWeights[phaseX];
    const int32_t* wy = CubicWeights[phaseY];
    const Int32x4 t0 = reinterpret_cast<Int32x4>(taps & 0xFFu);
    const Int32x4 t1 = reinterpret_cast<Int32x4>((taps >> 8) & 0xFFu);
    const Int32x4 t2 = reinterpret_cast<Int32x4>((taps >> 16) & 0xFFu);
    const Int32x4 t3 = reinterpret_cast<Int32x4>(taps >> 24);
    const Int32x4 rows = (wx[0] * t0 + wx[1] * t1 + wx[2] * t2 + wx[3] * t3) >> kWeightShift;
    return static_cast<unsigned char>(
        ClampedLevel(wy[0] * rows[0] + wy[1] * rows[1] + wy[2] * rows[2] + wy[3] * rows[3]));
  }
#endif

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

#if VELMORA_BICUBIC_MADD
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
#else
  // The pixel at p as four lanes: blue, green, red and the next byte.
  static VELMORA_INLINE Int32x4 PixelLanes(const unsigned char* p) {
    const Int32x4 lanes = {p[0], p[1], p[2], p[3]};
    return lanes;
  }

  // One pixel from the 4 x 4 taps from p, the lanes its channels.
  VELMORA_INLINE void SampleColour(const unsigned char* p, int32_t phaseX, int32_t phaseY,
                                   unsigned char* out) const {
    const int32_t* wx = CubicWeights[phaseX];
    const int32_t* wy = CubicWeights[phaseY];
    Int32x4 total = {0, 0, 0, 0};
    for (int r = 0; r < kCubicTaps; ++r) {
      const unsigned char* q = p + r * stride;
      const Int32x4 sum = wx[0] * PixelLanes(q) + wx[1] * PixelLanes(q + 3) + wx[2] * PixelLanes(q + 6) +
                          wx[3] * PixelLanes(q + 9);
      total += wy[r] * (sum >> kWeightShift);
    }
    out[0] = static_cast<unsigned char>(ClampedLevel(total[0]));
    out[1] = static_cast<unsigned char>(ClampedLevel(total[1]));
    out[2] = static_cast<unsigned char>(ClampedLevel(total[2]));
  }
#endif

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
