// The bicubic sampler in its plain form (methods 1, 24 and 8 bits): each
// channel convolves the 4 x 4 source pixels around the truncated source
// point (columns and rows -1 .. +2) with the CubicWeights rows of its
// phases, in 32-bit fixed point: each row sum shifted right by 10 bits
// with sign, the total of the four weighted row sums clamped to 0 .. 255 *
// 1024 and shifted right by 10 bits. The fast form is
// simd/bicubic_sampler.h.
#pragma once

#include <stdint.h>

#include "rotatecrop/cubic_weights.h"
#include "rotatecrop/plain/source_pixels.h"

namespace cardimage {
namespace plain {

// One channel of the bicubic convolution at point.
inline unsigned char BicubicLevel(const BitmapImage& bordered, const SourcePoint& point, int bytesPerPixel,
                                  int channel) {
  const int32_t* wx = CubicWeights[point.phaseX];
  const int32_t* wy = CubicWeights[point.phaseY];
  int32_t total = 0;
  for (int r = 0; r < kCubicTaps; ++r) {
    int32_t sum = 0;
    for (int t = 0; t < kCubicTaps; ++t) {
      sum += wx[t] * SourceByte(bordered, point.x - 1 + t, point.y - 1 + r, bytesPerPixel, channel);
    }
    total += wy[r] * (sum >> kWeightShift);
  }
  total = total < 0 ? 0 : total;
  total = total > kCubicTotalMax ? kCubicTotalMax : total;
  return static_cast<unsigned char>(total >> kWeightShift);
}

template <int kBytesPerPixel>
struct BicubicSampler {
  static const int kBitCount = 8 * kBytesPerPixel;
  static const bool kInterpolating = true;

  static void Write(const BitmapImage& bordered, const SourcePoint& point, unsigned char* row, int x) {
    for (int channel = 0; channel < kBytesPerPixel; ++channel) {
      row[x * kBytesPerPixel + channel] = BicubicLevel(bordered, point, kBytesPerPixel, channel);
    }
  }
};

}  // namespace plain
}  // namespace cardimage
