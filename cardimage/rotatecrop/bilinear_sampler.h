// Bilinear samplers (methods 2 for 24 and 8 bits): each channel blends the
// 2 x 2 source pixels at the truncated source point with the phases in
// tenths, by TenthTable entries and additions only:
//   top    = [10 - px][p00] + [px][p10]
//   bottom = [10 - px][p01] + [px][p11]
//   value  = [10 - py][top] + [py][bottom]
// A run is done in three loops: the neighbourhoods are gathered into
// arrays (each pair p00 p10 and p01 p11 as one 16-bit word), the blend
// runs over those arrays with the table's entries computed (TenthShare),
// which the compiler vectorises, and each pixel is written: its value on
// the card, the fill colour elsewhere.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "BitmapImage.h"
#include "rotatecrop/source_points.h"
#include "rotatecrop/tenth_table.h"
#include "rotatecrop/vector_clones.h"

namespace cardimage {

template <int kBytesPerPixel>
struct BilinearSampler {
  static const int kBitCount = 8 * kBytesPerPixel;
  static const bool kInterpolating = true;

  // One lane a channel of each point. For 24 bits the point's phases are
  // repeated in its three lanes, so that the blend is one flat loop over
  // lanes for both depths.
  static size_t LaneEntries(int runLength) {
    return (static_cast<size_t>(runLength) * kBytesPerPixel + 31) / 32 * 32;
  }
  // upper, lower, value; for 24 bits also the lanes' phases.
  static const int kLaneArrays = kBytesPerPixel == 1 ? 3 : 5;
  static size_t ScratchBytes(int runLength) {
    return kLaneArrays * LaneEntries(runLength) * sizeof(uint16_t);
  }

  const unsigned char* base;  // the border copy
  size_t stride;
  unsigned char fill[kBytesPerPixel];
  uint16_t* upper;  // p00 | p10 << 8 of each lane
  uint16_t* lower;  // p01 | p11 << 8
  uint16_t* value;  // the blend
  int16_t* lanePhaseX;  // 24 bits only
  int16_t* lanePhaseY;

  // scratch: ScratchBytes(runLength) bytes.
  BilinearSampler(const BitmapImage& bordered, const unsigned char* fillColor, void* scratch,
                  int runLength)
      : base(bordered.pixels), stride(static_cast<size_t>(bordered.stride)) {
    const size_t entries = LaneEntries(runLength);
    uint16_t* next = static_cast<uint16_t*>(scratch);
    upper = next;
    lower = next + entries;
    value = next + 2 * entries;
    lanePhaseX = kLaneArrays > 3 ? reinterpret_cast<int16_t*>(next + 3 * entries) : nullptr;
    lanePhaseY = kLaneArrays > 3 ? reinterpret_cast<int16_t*>(next + 4 * entries) : nullptr;
    for (int channel = 0; channel < kBytesPerPixel; ++channel) fill[channel] = fillColor[channel];
  }

  // The eight bytes from p, the first in the lowest bits (the two bytes
  // after a pixel pair are always inside the border copy's row).
  static VELMORA_INLINE uint64_t EightBytes(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t word;
    memcpy(&word, p, sizeof word);
#else
    uint64_t word = 0;
    for (int k = 0; k < 8; ++k) word |= static_cast<uint64_t>(p[k]) << (8 * k);
#endif
    return word;
  }

  static VELMORA_INLINE uint16_t Pair(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[kBytesPerPixel] << 8));
  }

  // value[lane] = the blend of the lane's two pairs with its phases.
  template <typename Phase>
  static VELMORA_INLINE void Blend(const uint16_t* __restrict upper, const uint16_t* __restrict lower,
                                   const Phase* __restrict phaseX, const Phase* __restrict phaseY,
                                   int lanes, uint16_t* __restrict value) {
    for (int lane = 0; lane < lanes; ++lane) {
      const int16_t px = static_cast<int16_t>(phaseX[lane]);
      const int16_t py = static_cast<int16_t>(phaseY[lane]);
      const int16_t qx = static_cast<int16_t>(kTenths - px);
      const int16_t qy = static_cast<int16_t>(kTenths - py);
      const uint16_t up = upper[lane];
      const uint16_t low = lower[lane];
      const int16_t top = static_cast<int16_t>(TenthShare(qx, static_cast<int16_t>(up & 0xFF)) +
                                               TenthShare(px, static_cast<int16_t>(up >> 8)));
      const int16_t bottom = static_cast<int16_t>(TenthShare(qx, static_cast<int16_t>(low & 0xFF)) +
                                                  TenthShare(px, static_cast<int16_t>(low >> 8)));
      value[lane] = static_cast<uint16_t>(TenthShare(qy, top) + TenthShare(py, bottom));
    }
  }

  template <int kStep>
  VELMORA_INLINE void WriteRun(const SourcePoints& points, int first, int count, unsigned char* row,
                               int x0) const {
    const int32_t* __restrict offset = points.offset + first;
    const int32_t* __restrict onCard = points.onCard + first;
    unsigned char* __restrict out = row + x0 * kBytesPerPixel;
    if (kBytesPerPixel == 1) {
#pragma GCC unroll 4
      for (int k = 0; k < count; ++k) {
        const unsigned char* p = base + offset[k];
        upper[k] = Pair(p);
        lower[k] = Pair(p + stride);
      }
      Blend(upper, lower, points.phaseX + first, points.phaseY + first, count, value);
      const uint16_t* __restrict blended = value;
      const int32_t background = fill[0];
      for (int k = 0; k < count; ++k) {
        const int32_t keep = -onCard[k];  // all bits set on the card
        out[kStep * k] = static_cast<unsigned char>((blended[k] & keep) | (background & ~keep));
      }
      return;
    }
    // 24 bits: the lanes of a point hold its blue, green and red.
    const int32_t* __restrict phaseX = points.phaseX + first;
    const int32_t* __restrict phaseY = points.phaseY + first;
    for (int k = 0; k < count; ++k) {
      // The two pixels of a row in one word: b0 g0 r0 b1 g1 r1 in its low bytes.
      const uint64_t top = EightBytes(base + offset[k]);
      const uint64_t bottom = EightBytes(base + offset[k] + stride);
      for (int channel = 0; channel < kBytesPerPixel; ++channel) {
        const int lane = k * kBytesPerPixel + channel;
        upper[lane] = static_cast<uint16_t>(((top >> (8 * channel)) & 0xFF) | ((top >> (8 * channel + 16)) & 0xFF00));
        lower[lane] = static_cast<uint16_t>(((bottom >> (8 * channel)) & 0xFF) | ((bottom >> (8 * channel + 16)) & 0xFF00));
        lanePhaseX[lane] = static_cast<int16_t>(phaseX[k]);
        lanePhaseY[lane] = static_cast<int16_t>(phaseY[k]);
      }
    }
    Blend(upper, lower, lanePhaseX, lanePhaseY, count * kBytesPerPixel, value);
    const uint16_t* __restrict blended = value;
    for (int k = 0; k < count; ++k) {
      unsigned char* pixel = out + kStep * k * kBytesPerPixel;
      const int32_t keep = -onCard[k];  // all bits set on the card
      for (int channel = 0; channel < kBytesPerPixel; ++channel) {
        pixel[channel] = static_cast<unsigned char>((blended[k * kBytesPerPixel + channel] & keep) |
                                                    (fill[channel] & ~keep));
      }
    }
  }
};

}  // namespace cardimage
