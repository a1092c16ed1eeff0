// Nearest-neighbour samplers (methods 3 for 24 and 8 bits): an output
// pixel on the card copies the source pixel at its whole source point,
// unchanged, so every result pixel is a source pixel or the fill colour.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "BitmapImage.h"
#include "rotatecrop/lane_vectors.h"
#include "rotatecrop/source_points.h"
#include "rotatecrop/vector_variant.h"

namespace cardimage {
VELMORA_BEGIN_VARIANT

template <int kBytesPerPixel>
struct NearestSampler {
  static const int kBitCount = 8 * kBytesPerPixel;
  static const bool kInterpolating = false;
  static const bool kBlockSampling = kBytesPerPixel == 1;  // see block_runs.h
  typedef lanes::EightBytes Values;
  static size_t ScratchBytes(int) { return 0; }

  const unsigned char* base;  // the border copy
  size_t stride;
  unsigned char fill[kBytesPerPixel];

  NearestSampler(const BitmapImage& bordered, const unsigned char* fillColor, void*, int)
      : base(bordered.pixels), stride(static_cast<size_t>(bordered.stride)) {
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
  // of points, or the fill colour. A window block (every point on the
  // card, in two source rows and 16 columns) loads its rows as 16-byte
  // windows and picks each lane's pixel out by a byte shuffle; any other
  // block reads each lane's own.
  // SSE2 alone has no byte shuffle: there a window spans eight columns,
  // read as they lie where the lanes' columns run one by one (at turns
  // near a multiple of a quarter), lane by lane otherwise.
  static const int32_t kWindowColumns = VELMORA_SSE2_LANES ? 7 : 15;
  VELMORA_INLINE lanes::EightBytes BlockValues(const PointBlock& points) const {
    using namespace lanes;
#if VELMORA_SSE2_LANES
    const int order = points.window ? SequentialColumns(points.x, points.xMin) : 0;
    if (order != 0) {
      const unsigned char* window =
          base + static_cast<size_t>(points.yMin + kBorderWidth) * stride + (points.xMin + kBorderWidth);
      EightBytes first = LoadEightBytes(window);
      if (order < 0) first = Reversed(first);
      if (!points.twoRows) return first;
      EightBytes second = LoadEightBytes(window + stride);
      if (order < 0) second = Reversed(second);
      return Select(MaskBytes(Equal(points.y, SplatInt(points.yMin))), first, second);
    }
#else
    if (points.window) {
      // Rows yMin and yMin + 1 of the border copy, columns xMin .. xMin +
      // 15 (inside the copy, as for the bilinear windows).
      const unsigned char* window =
          base + static_cast<size_t>(points.yMin + kBorderWidth) * stride + (points.xMin + kBorderWidth);
      const SixteenBytes pick = (SixteenBytes)ToShorts(points.x - SplatInt(points.xMin));  // low bytes
      const EightBytes row0 = LowBytes((Shorts)ShuffleBytes(LoadSixteen(window), pick));
      if (!points.twoRows) return row0;
      const EightBytes row1 = LowBytes((Shorts)ShuffleBytes(LoadSixteen(window + stride), pick));
      const EightBytes inFirst = MaskBytes(Equal(points.y, SplatInt(points.yMin)));
      return Select(inFirst, row0, row1);
    }
#endif
    int32_t offsets[kLanes];
    // A window block carries no offsets of its own (only SSE2 builds get
    // here with one: those whose columns do not run one by one).
    const int32_t rowBytes = static_cast<int32_t>(stride);
    StoreInts(offsets, points.window ? BlockBytes<8>(points.x, points.y, rowBytes) : points.offset);
    // A point off the card has the offset of a source pixel too: read it
    // and choose the fill afterwards, with no branch a lane.
    EightBytes values;
#if VELMORA_SSE2_LANES
    // Put together in a register (where SSE2 has no byte inserts, eight
    // byte stores read back as one word would wait for each other).
    uint64_t read = 0;
    for (int lane = 0; lane < kLanes; ++lane)
      read |= static_cast<uint64_t>(base[offsets[lane]]) << (8 * lane);
    values = LoadEightBytes(&read);
#else
    unsigned char read[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) read[lane] = base[offsets[lane]];
    values = LoadEightBytes(read);
#endif
    const EightBytes onCard = MaskBytes(points.onCard);
    const EightBytes background = EightBytes{} + fill[0];
    return Select(onCard, values, background);
  }

  VELMORA_INLINE void SampleBlocks(const PointBlock& points, const PointBlock& partners, Values& pointValues,
                                   Values& partnerValues) const {
    pointValues = BlockValues(points);
    partnerValues = BlockValues(partners);
  }

  // Stores value's four bytes at p, the lowest first.
  static VELMORA_INLINE void StoreFourBytes(unsigned char* p, uint32_t value) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    memcpy(p, &value, sizeof value);
#else
    p[0] = static_cast<unsigned char>(value);
    p[1] = static_cast<unsigned char>(value >> 8);
    p[2] = static_cast<unsigned char>(value >> 16);
    p[3] = static_cast<unsigned char>(value >> 24);
#endif
  }

  // The four bytes from p, the first in the lowest bits.
  static VELMORA_INLINE uint32_t FourBytes(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint32_t word;
    memcpy(&word, p, sizeof word);
    return word;
#else
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
#endif
  }
};

VELMORA_END_VARIANT
}  // namespace cardimage
