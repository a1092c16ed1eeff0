// The bilinear sampler in its plain form (methods 2, 24 and 8 bits): each
// channel blends the 2 x 2 source pixels p00 p10 / p01 p11 at the
// truncated source point with the phases px and py in tenths, by
// TenthTable entries and additions only:
//   top    = [10 - px][p00] + [px][p10]
//   bottom = [10 - px][p01] + [px][p11]
//   value  = [10 - py][top] + [py][bottom]
// The fast form is simd/bilinear_sampler.h.
#pragma once

#include "rotatecrop/plain/source_pixels.h"
#include "rotatecrop/tenth_table.h"

namespace cardimage {
namespace plain {

// One channel of the bilinear blend at point.
inline unsigned char BilinearLevel(const BitmapImage& bordered, const SourcePoint& point, int bytesPerPixel,
                                   int channel) {
  const auto& T = TenthTable.share;
  const int x = point.x, y = point.y, px = point.phaseX, py = point.phaseY;
  const int top = T[kTenths - px][SourceByte(bordered, x, y, bytesPerPixel, channel)] +
                  T[px][SourceByte(bordered, x + 1, y, bytesPerPixel, channel)];
  const int bottom = T[kTenths - px][SourceByte(bordered, x, y + 1, bytesPerPixel, channel)] +
                     T[px][SourceByte(bordered, x + 1, y + 1, bytesPerPixel, channel)];
  return static_cast<unsigned char>(T[kTenths - py][top] + T[py][bottom]);
}

template <int kBytesPerPixel>
struct BilinearSampler {
  static const int kBitCount = 8 * kBytesPerPixel;
  static const bool kInterpolating = true;

  static void Write(const BitmapImage& bordered, const SourcePoint& point, unsigned char* row, int x) {
    for (int channel = 0; channel < kBytesPerPixel; ++channel) {
      row[x * kBytesPerPixel + channel] = BilinearLevel(bordered, point, kBytesPerPixel, channel);
    }
  }
};

}  // namespace plain
}  // namespace cardimage
