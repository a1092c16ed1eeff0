// The nearest-neighbour sampler in its plain form (methods 3, 24 and 8
// bits): an output pixel on the card copies the source pixel at its whole
// source point, unchanged. The fast form is simd/nearest_sampler.h.
#pragma once

#include "rotatecrop/plain/source_pixels.h"

namespace cardimage {
namespace plain {

template <int kBytesPerPixel>
struct NearestSampler {
  static const int kBitCount = 8 * kBytesPerPixel;
  static const bool kInterpolating = false;

  static void Write(const BitmapImage& bordered, const SourcePoint& point, unsigned char* row, int x) {
    for (int channel = 0; channel < kBytesPerPixel; ++channel) {
      row[x * kBytesPerPixel + channel] = SourceByte(bordered, point.x, point.y, kBytesPerPixel, channel);
    }
  }
};

}  // namespace plain
}  // namespace cardimage
