// Bicubic samplers (methods 1 for 24 and 8 bits): each channel convolves
// the 4 x 4 source pixels around the truncated source point (columns and
// rows -1 .. +2) with the CubicWeights rows of its phases, in 32-bit fixed
// point: each row sum shifted right by 10 bits with sign, the total of the
// four weighted row sums clamped to 0 .. 255 * 1024 and shifted right by
// 10 bits.
#pragma once

#include <stddef.h>

#include "BitmapImage.h"
#include "rotatecrop/cubic_weights.h"
#include "rotatecrop/rotate_crop.h"
#include "rotatecrop/source_points.h"

namespace cardimage {

template <int kBytesPerPixel>
struct BicubicSampler {
  static const int kBitCount = 8 * kBytesPerPixel;
  static const bool kInterpolating = true;

  const unsigned char* origin;  // source pixel (0, 0) in the border copy
  int stride;

  explicit BicubicSampler(const BitmapImage& bordered)
      : origin(bordered.pixels + kBorderWidth * bordered.stride + kBorderWidth * kBytesPerPixel),
        stride(bordered.stride) {}

  void WriteRun(const SourcePoints& points, int first, int count, unsigned char* row, int x0,
                int step) const {
    for (int k = 0; k < count; ++k) {
      const int j = first + k;
      if (!points.onCard[j]) continue;
      const int32_t* wx = CubicWeights[points.phaseX[j]];
      const int32_t* wy = CubicWeights[points.phaseY[j]];
      // Top-left tap: one column and one row before the truncated point.
      const unsigned char* p = origin + static_cast<ptrdiff_t>(points.y[j] - 1) * stride +
                               (points.x[j] - 1) * kBytesPerPixel;
      unsigned char* out = row + (x0 + step * k) * kBytesPerPixel;
      for (int channel = 0; channel < kBytesPerPixel; ++channel) {
        int32_t total = 0;
        for (int r = 0; r < kCubicTaps; ++r) {
          const unsigned char* q = p + r * stride + channel;
          const int32_t sum = wx[0] * q[0] + wx[1] * q[kBytesPerPixel] +
                              wx[2] * q[2 * kBytesPerPixel] + wx[3] * q[3 * kBytesPerPixel];
          total += wy[r] * (sum >> kWeightShift);
        }
        if (total < 0) total = 0;
        if (total > kCubicTotalMax) total = kCubicTotalMax;
        out[channel] = static_cast<unsigned char>(total >> kWeightShift);
      }
    }
  }
};

}  // namespace cardimage
