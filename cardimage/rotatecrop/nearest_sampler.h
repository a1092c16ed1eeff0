// Nearest-neighbour samplers (methods 3 for 24 and 8 bits): an output
// pixel on the card copies the source pixel at its whole source point,
// unchanged, so every result pixel is a source pixel or the fill colour.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "BitmapImage.h"
#include "rotatecrop/source_points.h"
#include "rotatecrop/vector_clones.h"

namespace cardimage {

template <int kBytesPerPixel>
struct NearestSampler {
  static const int kBitCount = 8 * kBytesPerPixel;
  static const bool kInterpolating = false;
  static size_t ScratchBytes(int) { return 0; }

  const unsigned char* base;  // the border copy
  unsigned char fill[kBytesPerPixel];

  NearestSampler(const BitmapImage& bordered, const unsigned char* fillColor, void*, int)
      : base(bordered.pixels) {
    for (int channel = 0; channel < kBytesPerPixel; ++channel) fill[channel] = fillColor[channel];
  }

  template <int kStep>
  VELMORA_INLINE void WriteRun(const SourcePoints& points, int first, int count, unsigned char* row,
                               int x0) const {
    const int32_t* __restrict onCard = points.onCard + first;
    const int32_t* __restrict offset = points.offset + first;
    const unsigned char* __restrict from = base;
    unsigned char* __restrict out = row + x0 * kBytesPerPixel;
#pragma GCC unroll 4
    for (int k = 0; k < count; ++k) {
      const int32_t keep = -onCard[k];  // all bits set on the card
      for (int channel = 0; channel < kBytesPerPixel; ++channel) {
        out[kStep * k * kBytesPerPixel + channel] =
            static_cast<unsigned char>((from[offset[k] + channel] & keep) | (fill[channel] & ~keep));
      }
    }
  }
};

}  // namespace cardimage
