// Bilinear samplers (methods 2 for 24 and 8 bits): each channel blends the
// 2 x 2 source pixels at the truncated source point with the phases in
// tenths, by lookups in TenthTable and additions only:
//   top    = [10 - px][p00] + [px][p10]
//   bottom = [10 - px][p01] + [px][p11]
//   value  = [10 - py][top] + [py][bottom]
#pragma once

#include <stddef.h>

#include "BitmapImage.h"
#include "rotatecrop/rotate_crop.h"
#include "rotatecrop/source_points.h"
#include "rotatecrop/tenth_table.h"

namespace cardimage {

template <int kBytesPerPixel>
struct BilinearSampler {
  static const int kBitCount = 8 * kBytesPerPixel;
  static const bool kInterpolating = true;

  const unsigned char* origin;  // source pixel (0, 0) in the border copy
  int stride;

  explicit BilinearSampler(const BitmapImage& bordered)
      : origin(bordered.pixels + kBorderWidth * bordered.stride + kBorderWidth * kBytesPerPixel),
        stride(bordered.stride) {}

  void WriteRun(const SourcePoints& points, int first, int count, unsigned char* row, int x0,
                int step) const {
    const int32_t(*share)[256] = TenthTable.share;
    for (int k = 0; k < count; ++k) {
      const int j = first + k;
      if (!points.onCard[j]) continue;
      const int px = points.phaseX[j];
      const int py = points.phaseY[j];
      const unsigned char* p0 =
          origin + static_cast<ptrdiff_t>(points.y[j]) * stride + points.x[j] * kBytesPerPixel;
      const unsigned char* p1 = p0 + stride;
      unsigned char* out = row + (x0 + step * k) * kBytesPerPixel;
      for (int channel = 0; channel < kBytesPerPixel; ++channel) {
        const int top = share[kTenths - px][p0[channel]] + share[px][p0[channel + kBytesPerPixel]];
        const int bottom = share[kTenths - px][p1[channel]] + share[px][p1[channel + kBytesPerPixel]];
        out[channel] = static_cast<unsigned char>(share[kTenths - py][top] + share[py][bottom]);
      }
    }
  }
};

}  // namespace cardimage
