// Bicubic samplers (methods 1 for 24 and 8 bits): each channel convolves
// the 4 x 4 source pixels around the truncated source point (columns and
// rows -1 .. +2) with the CubicWeights rows of its phases, in 32-bit fixed
// point: each row sum shifted right by 10 bits with sign, the total of the
// four weighted row sums clamped to 0 .. 255 * 1024 and shifted right by
// 10 bits.
//
// A point's work is done in vectors of four 32-bit lanes (the compiler's
// vector extension, lowered to whatever the target has): for 8 bits the
// lanes are the four rows, each row's four taps read as one 32-bit word;
// for 24 bits the lanes are the channels, each tap one pixel's bytes.
// Integer arithmetic gives the same values in any lane layout.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "BitmapImage.h"
#include "rotatecrop/cubic_weights.h"
#include "rotatecrop/source_points.h"
#include "rotatecrop/vector_clones.h"

namespace cardimage {

typedef int32_t Int32x4 __attribute__((vector_size(16)));
typedef uint32_t Uint32x4 __attribute__((vector_size(16)));

// Four bytes from p, the first in the lowest bits.
VELMORA_INLINE uint32_t LoadFourBytes(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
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
      : base(bordered.pixels), stride(static_cast<size_t>(bordered.stride)),
        fill{fillColor[0], fillColor[1], fillColor[2]} {}

  // The pixel at p as four lanes: blue, green, red and the next byte.
  static VELMORA_INLINE Int32x4 PixelLanes(const unsigned char* p) {
    const Int32x4 lanes = {p[0], p[1], p[2], p[3]};
    return lanes;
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
      const unsigned char* p = base + points.offset[j] - stride - 3;
      const int32_t* wx = CubicWeights[points.phaseX[j]];
      const int32_t* wy = CubicWeights[points.phaseY[j]];
      Int32x4 total = {0, 0, 0, 0};
      for (int r = 0; r < kCubicTaps; ++r) {
        const unsigned char* q = p + r * stride;
        const Int32x4 sum = wx[0] * PixelLanes(q) + wx[1] * PixelLanes(q + 3) +
                            wx[2] * PixelLanes(q + 6) + wx[3] * PixelLanes(q + 9);
        total += wy[r] * (sum >> kWeightShift);
      }
      out[0] = static_cast<unsigned char>(ClampedLevel(total[0]));
      out[1] = static_cast<unsigned char>(ClampedLevel(total[1]));
      out[2] = static_cast<unsigned char>(ClampedLevel(total[2]));
    }
  }
};

}  // namespace cardimage
