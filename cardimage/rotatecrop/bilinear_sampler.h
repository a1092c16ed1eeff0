// Bilinear samplers (methods 2 for 24 and 8 bits): each channel blends the
// 2 x 2 source pixels at the truncated source point with the phases in
// tenths, by TenthTable entries and additions only:
//   top    = [10 - px][p00] + [px][p10]
//   bottom = [10 - px][p01] + [px][p11]
//   value  = [10 - py][top] + [py][bottom]
// A run is done in two loops: the neighbourhoods are gathered into arrays
// (each pair p00 p10 and p01 p11 read as one 16-bit word), then the blend
// runs over those arrays with the table's entries computed (TenthShare),
// which the compiler vectorises, and writes each pixel: its value on the
// card, the fill colour elsewhere.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "BitmapImage.h"
#include "rotatecrop/source_points.h"
#include "rotatecrop/tenth_table.h"
#include "rotatecrop/vector_clones.h"

namespace cardimage {

template <int kBytesPerPixel>
struct BilinearSampler {
  static const int kBitCount = 8 * kBytesPerPixel;
  static const bool kInterpolating = true;

  // Two arrays (upper and lower pairs) a channel, runLength entries each.
  static size_t ArrayEntries(int runLength) { return (static_cast<size_t>(runLength) + 31) / 32 * 32; }
  static size_t ScratchBytes(int runLength) {
    return 2 * kBytesPerPixel * ArrayEntries(runLength) * sizeof(uint16_t);
  }

  const unsigned char* base;  // the border copy
  size_t stride;
  unsigned char fill[kBytesPerPixel];
  uint16_t* upper[kBytesPerPixel];  // p00 | p10 << 8 of each point
  uint16_t* lower[kBytesPerPixel];  // p01 | p11 << 8

  // scratch: ScratchBytes(runLength) bytes.
  BilinearSampler(const BitmapImage& bordered, const unsigned char* fillColor, void* scratch,
                  int runLength)
      : base(bordered.pixels), stride(static_cast<size_t>(bordered.stride)) {
    uint16_t* next = static_cast<uint16_t*>(scratch);
    for (int channel = 0; channel < kBytesPerPixel; ++channel) {
      fill[channel] = fillColor[channel];
      upper[channel] = next;
      lower[channel] = next + ArrayEntries(runLength);
      next += 2 * ArrayEntries(runLength);
    }
  }

  static VELMORA_INLINE uint16_t Pair(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[kBytesPerPixel] << 8));
  }

  template <int kStep>
  VELMORA_INLINE void WriteRun(const SourcePoints& points, int first, int count, unsigned char* row,
                               int x0) const {
    const int32_t* __restrict offset = points.offset + first;
    for (int k = 0; k < count; ++k) {
      const unsigned char* p = base + offset[k];
      for (int channel = 0; channel < kBytesPerPixel; ++channel) {
        upper[channel][k] = Pair(p + channel);
        lower[channel][k] = Pair(p + stride + channel);
      }
    }
    const int32_t* __restrict onCard = points.onCard + first;
    const int32_t* __restrict phaseX = points.phaseX + first;
    const int32_t* __restrict phaseY = points.phaseY + first;
    unsigned char* __restrict out = row + x0 * kBytesPerPixel;
    for (int k = 0; k < count; ++k) {
      const int16_t px = static_cast<int16_t>(phaseX[k]);
      const int16_t py = static_cast<int16_t>(phaseY[k]);
      const int16_t qx = static_cast<int16_t>(kTenths - px);
      const int16_t qy = static_cast<int16_t>(kTenths - py);
      for (int channel = 0; channel < kBytesPerPixel; ++channel) {
        const uint16_t up = upper[channel][k];
        const uint16_t low = lower[channel][k];
        const int16_t top = static_cast<int16_t>(TenthShare(qx, static_cast<int16_t>(up & 0xFF)) +
                                                 TenthShare(px, static_cast<int16_t>(up >> 8)));
        const int16_t bottom = static_cast<int16_t>(TenthShare(qx, static_cast<int16_t>(low & 0xFF)) +
                                                    TenthShare(px, static_cast<int16_t>(low >> 8)));
        const int16_t value = static_cast<int16_t>(TenthShare(qy, top) + TenthShare(py, bottom));
        out[kStep * k * kBytesPerPixel + channel] =
            onCard[k] ? static_cast<unsigned char>(value) : fill[channel];
      }
    }
  }
};

}  // namespace cardimage
