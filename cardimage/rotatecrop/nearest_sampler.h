// Nearest-neighbour samplers (methods 3 for 24 and 8 bits): an output
// pixel on the card copies the source pixel at its whole source point,
// unchanged, so every result pixel is a source pixel or the fill colour.
#pragma once

#include <stddef.h>
#include <string.h>

#include "BitmapImage.h"
#include "rotatecrop/rotate_crop.h"
#include "rotatecrop/source_points.h"

namespace cardimage {

template <int kBytesPerPixel>
struct NearestSampler {
  static const int kBitCount = 8 * kBytesPerPixel;
  static const bool kInterpolating = false;

  const unsigned char* origin;  // source pixel (0, 0) in the border copy
  int stride;

  explicit NearestSampler(const BitmapImage& bordered)
      : origin(bordered.pixels + kBorderWidth * bordered.stride + kBorderWidth * kBytesPerPixel),
        stride(bordered.stride) {}

  void WriteRun(const SourcePoints& points, int first, int count, unsigned char* row, int x0,
                int step) const {
    for (int k = 0; k < count; ++k) {
      const int j = first + k;
      if (!points.onCard[j]) continue;
      const unsigned char* from =
          origin + static_cast<ptrdiff_t>(points.y[j]) * stride + points.x[j] * kBytesPerPixel;
      memcpy(row + (x0 + step * k) * kBytesPerPixel, from, kBytesPerPixel);
    }
  }
};

}  // namespace cardimage
