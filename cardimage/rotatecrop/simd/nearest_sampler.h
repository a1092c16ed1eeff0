// The nearest-neighbour sampler's fast form (methods 3, 24 and 8 bits):
// as in the plain form (plain/nearest_sampler.h), an output pixel on the
// card copies the source pixel at its whole source point, unchanged, so
// every result pixel is a source pixel or the fill colour. Runs (frame.h)
// choose each pixel against the fill without a branch; 8-bit pictures
// also sample whole blocks of points (block_runs.h), read as the
// instruction level reads them (nearest_blocks_sse2.h,
// nearest_blocks_avx2.h).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "BitmapImage.h"
#include "rotatecrop/simd/lanes.h"
#include "rotatecrop/simd/source_points.h"
#include "rotatecrop/simd/vector_variant.h"

#if VELMORA_SSE2_LANES
#include "rotatecrop/simd/nearest_blocks_sse2.h"
#else
#include "rotatecrop/simd/nearest_blocks_avx2.h"
#endif

namespace cardimage {
VELMORA_BEGIN_VARIANT

template <int kBytesPerPixel>
struct NearestSampler : NearestBlocks {
  static const int kBitCount = 8 * kBytesPerPixel;
  static const bool kInterpolating = false;
  static const bool kBlockSampling = kBytesPerPixel == 1;  // see block_runs.h
  typedef lanes::EightBytes Values;
  static size_t ScratchBytes(int) { return 0; }

  unsigned char fill[kBytesPerPixel];

  NearestSampler(const BitmapImage& bordered, const unsigned char* fillColor, void*, int)
      : NearestBlocks{bordered.pixels, static_cast<size_t>(bordered.stride)} {
    for (int channel = 0; channel < kBytesPerPixel; ++channel) fill[channel] = fillColor[channel];
  }

  template <int kStep>
  VELMORA_INLINE void WriteRun(const SourcePoints& points, int first, int count, unsigned char* row,
                               int x0) const {
    const int32_t* __restrict onCard = points.onCard + first;
    const int32_t* __restrict offset = points.offset + first;
    const unsigned char* __restrict from = base;
    unsigned char* __restrict out = row + x0 * kBytesPerPixel;
    if (kBytesPerPixel == 1) {
#pragma GCC unroll 4
      for (int k = 0; k < count; ++k) {
        const int32_t keep = -onCard[k];  // all bits set on the card
        out[kStep * k] = static_cast<unsigned char>((from[offset[k]] & keep) | (fill[0] & ~keep));
      }
      return;
    }
    // 24 bits: the pixel's three bytes and the byte after it in one word
    // (inside the border copy: its right border or slack follows every
    // pixel), chosen against the fill as a whole.
    const uint32_t background = static_cast<uint32_t>(fill[0]) | (static_cast<uint32_t>(fill[1]) << 8) |
                                (static_cast<uint32_t>(fill[2]) << 16);
    // Every pixel but the run's last is stored as a whole word that also
    // covers one byte of the run's next pixel, which is written next (a
    // backward run's word starts a byte early); the last as three bytes.
#pragma GCC unroll 4
    for (int k = 0; k < count - 1; ++k) {
      const uint32_t keep = static_cast<uint32_t>(-onCard[k]);  // all bits set on the card
      const uint32_t value = (FourBytes(from + offset[k]) & keep) | (background & ~keep);
      unsigned char* pixel = out + kStep * k * kBytesPerPixel;
      if (kStep > 0) {
        StoreFourBytes(pixel, value);
      } else {
        StoreFourBytes(pixel - 1, value << 8);
      }
    }
    if (count > 0) {
      const int k = count - 1;
      const uint32_t keep = static_cast<uint32_t>(-onCard[k]);
      const uint32_t value = (FourBytes(from + offset[k]) & keep) | (background & ~keep);
      unsigned char* pixel = out + kStep * k * kBytesPerPixel;
      pixel[0] = static_cast<unsigned char>(value);
      pixel[1] = static_cast<unsigned char>(value >> 8);
      pixel[2] = static_cast<unsigned char>(value >> 16);
    }
  }

  // 8 bits, block sampling (block_runs.h): the source pixels of a block
  // of points, or the fill colour. A window block is read as its level
  // reads it (nearest_blocks_sse2.h, nearest_blocks_avx2.h); any other
  // reads each lane's own pixel.
  VELMORA_INLINE lanes::EightBytes BlockValues(const PointBlock& points) const {
    using namespace lanes;
    EightBytes values;
    if (WindowPixels(points, values)) return values;
    int32_t offsets[kLanes];
    // A window block carries no offsets of its own (only SSE2 builds get
    // here with one: those whose columns do not run one by one).
    const int32_t rowBytes = static_cast<int32_t>(stride);
    StoreInts(offsets, points.window ? BlockBytes<8>(points.x, points.y, rowBytes) : points.offset);
    // A point off the card has the offset of a source pixel too: read it
    // and choose the fill afterwards, with no branch a lane.
    values = LanePixels(offsets);
    const EightBytes onCard = MaskBytes(points.onCard);
    const EightBytes background = EightBytes{} + fill[0];
    return Select(onCard, values, background);
  }

  VELMORA_INLINE void SampleBlocks(const PointBlock& points, const PointBlock& partners, Values& pointValues,
                                   Values& partnerValues) const {
    pointValues = BlockValues(points);
    partnerValues = BlockValues(partners);
  }

  // Stores value's four bytes at p, the lowest first (x86 is
  // little-endian).
  static VELMORA_INLINE void StoreFourBytes(unsigned char* p, uint32_t value) {
    memcpy(p, &value, sizeof value);
  }

  // The four bytes from p, the first in the lowest bits.
  static VELMORA_INLINE uint32_t FourBytes(const unsigned char* p) {
    uint32_t word;
    memcpy(&word, p, sizeof word);
    return word;
  }
};

VELMORA_END_VARIANT
}  // namespace cardimage
