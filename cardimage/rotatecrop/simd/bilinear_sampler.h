// The bilinear sampler's fast form (methods 2, 24 and 8 bits): the blend
// of the plain form (plain/bilinear_sampler.h) of each point's 2 x 2
// source pixels by its phases,
//   top    = [10 - px][p00] + [px][p10]
//   bottom = [10 - px][p01] + [px][p11]
//   value  = [10 - py][top] + [py][bottom],
// with TenthTable's entries computed (tenth_blends.h) instead of looked up.
// A run (frame.h) is done in three loops: the neighbourhoods are gathered
// into arrays, one plane a channel (each pair p00 p10 and p01 p11 as one
// 16-bit word), the blend runs over those arrays (TenthShare), which the
// compiler vectorises, and each pixel is written: its value on the card,
// the fill colour elsewhere. Blocks of points (block_runs.h) blend sixteen
// lanes at once with each lane's phase weights made once for all its
// blends (BlendTenths), and leave out the whole levels of phases 0 and 10
// where no lane has one; how a block's pairs are read depends on the
// instruction level (bilinear_blocks_sse2.h, bilinear_blocks_avx2.h).
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "BitmapImage.h"
#include "rotatecrop/simd/lanes.h"
#include "rotatecrop/simd/source_points.h"
#include "rotatecrop/simd/tenth_blends.h"
#include "rotatecrop/simd/vector_variant.h"

#if VELMORA_SSE2_LANES
#include "rotatecrop/simd/bilinear_blocks_sse2.h"
#else
#include "rotatecrop/simd/bilinear_blocks_avx2.h"
#endif

namespace cardimage {
VELMORA_BEGIN_VARIANT

template <int kBytesPerPixel>
struct BilinearSampler : BilinearBlocks<kBytesPerPixel> {
  using Blocks = BilinearBlocks<kBytesPerPixel>;
  using Blocks::base;
  using Blocks::BlockColourPairs;
  using Blocks::BlockPairs;
  using Blocks::ChannelLanes;
  using Blocks::Pair;
  using Blocks::stride;
  using typename Blocks::ColourPairs;

  static const int kBitCount = 8 * kBytesPerPixel;
  static const bool kInterpolating = true;
  static const bool kBlockSampling = true;  // see block_runs.h
  // A block's output pixels; a partner block's 24-bit run is backward.
  typedef typename std::conditional<kBytesPerPixel == 1, lanes::EightBytes, lanes::ColourRun>::type Values;

  // One lane a point in each channel's plane: for 24 bits the blues, the
  // greens and the reds of a run lie in three planes one after another,
  // so that every point's phases are read once for its three channels.
  static size_t LaneEntries(int runLength) { return (static_cast<size_t>(runLength) + 31) / 32 * 32; }
  // upper, lower, value, each one plane a channel.
  static const int kLaneArrays = 3 * kBytesPerPixel;
  static size_t ScratchBytes(int runLength) {
    return kLaneArrays * LaneEntries(runLength) * sizeof(uint16_t);
  }

  size_t plane;  // lanes from one channel's plane to the next
  unsigned char fill[kBytesPerPixel];
  uint16_t* upper;  // p00 | p10 << 8 of each lane
  uint16_t* lower;  // p01 | p11 << 8
  uint16_t* value;  // the blend

  // scratch: ScratchBytes(runLength) bytes.
  BilinearSampler(const BitmapImage& bordered, const unsigned char* fillColor, void* scratch, int runLength)
      : Blocks{bordered.pixels, static_cast<size_t>(bordered.stride)}, plane(LaneEntries(runLength)) {
    uint16_t* next = static_cast<uint16_t*>(scratch);
    upper = next;
    lower = next + kBytesPerPixel * plane;
    value = next + 2 * kBytesPerPixel * plane;
    for (int channel = 0; channel < kBytesPerPixel; ++channel) fill[channel] = fillColor[channel];
  }

  // value[lane] = the blend of the lane's two pairs with its phases, in
  // each channel's plane; the weights of a lane serve all its channels.
  static VELMORA_INLINE void Blend(const uint16_t* __restrict upper, const uint16_t* __restrict lower,
                                   const int32_t* __restrict phaseX, const int32_t* __restrict phaseY,
                                   int lanes, size_t plane, uint16_t* __restrict value) {
    for (int lane = 0; lane < lanes; ++lane) {
      const int16_t px = static_cast<int16_t>(phaseX[lane]);
      const int16_t py = static_cast<int16_t>(phaseY[lane]);
      const int16_t qx = static_cast<int16_t>(kTenths - px);
      const int16_t qy = static_cast<int16_t>(kTenths - py);
      for (int channel = 0; channel < kBytesPerPixel; ++channel) {
        const uint16_t up = upper[channel * plane + lane];
        const uint16_t low = lower[channel * plane + lane];
        const int16_t top = static_cast<int16_t>(TenthShare(qx, static_cast<int16_t>(up & 0xFF)) +
                                                 TenthShare(px, static_cast<int16_t>(up >> 8)));
        const int16_t bottom = static_cast<int16_t>(TenthShare(qx, static_cast<int16_t>(low & 0xFF)) +
                                                    TenthShare(px, static_cast<int16_t>(low >> 8)));
        value[channel * plane + lane] = static_cast<uint16_t>(TenthShare(qy, top) + TenthShare(py, bottom));
      }
    }
  }

  // The blend of each lane's pairs with its phases, sixteen lanes at once.
  // kAcrossWhole and kDownWhole: whether the weights have lanes of whole
  // levels (HasWholeLevels); blocks mostly have none across, since the
  // phases across change little from one step to the next at small turns.
  template <bool kAcrossWhole, bool kDownWhole>
  static VELMORA_INLINE lanes::TwoBlockWords BlendLanes(lanes::TwoBlockWords upper,
                                                        lanes::TwoBlockWords lower,
                                                        const TenthWeights& across,
                                                        const TenthWeights& down) {
    const lanes::TwoBlockWords top = BlendTenthPairs<kAcrossWhole>(across, upper);
    const lanes::TwoBlockWords bottom = BlendTenthPairs<kAcrossWhole>(across, lower);
    return BlendTenths<kDownWhole>(down, top, bottom);
  }

  // blend(acrossWhole, downWhole) with each as std::true_type or
  // std::false_type, as the weights have lanes of whole levels or not.
  // (The 8-bit blocks test the weights across alone.)
  template <class Blend>
  static VELMORA_INLINE void WithWholeLevels(const TenthWeights& across, const TenthWeights& down,
                                             Blend blend) {
    const bool downWhole = HasWholeLevels(down);
    if (HasWholeLevels(across)) {
      if (downWhole) {
        blend(std::true_type{}, std::true_type{});
      } else {
        blend(std::true_type{}, std::false_type{});
      }
    } else if (downWhole) {
      blend(std::false_type{}, std::true_type{});
    } else {
      blend(std::false_type{}, std::false_type{});
    }
  }

  // The weights of the phases of two blocks, sixteen lanes.
  static VELMORA_INLINE TenthWeights Weights(lanes::Ints points, lanes::Ints partners) {
    return MakeTenthWeights((lanes::TwoBlockWords)lanes::JoinLowHalves(points, partners));
  }

  // The blends of two blocks of points, computed together in sixteen lanes
  // (a vector a channel for 24 bits, sharing each lane's weights), or the
  // fill colour where a point is off the card.
  VELMORA_INLINE void SampleBlocks(const PointBlock& points, const PointBlock& partners, Values& pointValues,
                                   Values& partnerValues) const {
    using namespace lanes;
    if constexpr (kBytesPerPixel == 1) {
      Shorts upperA, lowerA, upperB, lowerB;
      BlockPairs(points, upperA, lowerA);
      BlockPairs(partners, upperB, lowerB);
      const TenthWeights across = Weights(points.phaseX, partners.phaseX);
      const TenthWeights down = Weights(points.phaseY, partners.phaseY);
      const TwoBlockWords onCard = (TwoBlockWords)JoinLowHalves(points.onCard, partners.onCard);
      const TwoBlockWords upper = (TwoBlockWords)JoinBlocks(upperA, upperB);
      const TwoBlockWords lower = (TwoBlockWords)JoinBlocks(lowerA, lowerB);
      const TwoBlockWords blend = HasWholeLevels(across)
                                      ? BlendLanes<true, true>(upper, lower, across, down)
                                      : BlendLanes<false, true>(upper, lower, across, down);
      const TwoBlockWords value = Select(onCard, blend, SplatWord(fill[0]));
      const SixteenBytes bytes = NarrowLevels(value);
      pointValues = bytes;
      partnerValues =
          __builtin_shufflevector(bytes, bytes, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
    } else {
      const TenthWeights across = Weights(points.phaseX, partners.phaseX);
      const TenthWeights down = Weights(points.phaseY, partners.phaseY);
      const TwoBlockWords onCard = (TwoBlockWords)JoinLowHalves(points.onCard, partners.onCard);
      ColourPairs upperA, lowerA, upperB, lowerB;
      BlockColourPairs(points, upperA, lowerA);
      BlockColourPairs(partners, upperB, lowerB);
      TwoBlockWords values[3];  // blue, green, red of the sixteen lanes
      WithWholeLevels(across, down, [&](auto acrossWhole, auto downWhole) {
        for (int channel = 0; channel < 3; ++channel) {
          const TwoBlockWords upper = ChannelLanes(upperA, upperB, channel);
          const TwoBlockWords lower = ChannelLanes(lowerA, lowerB, channel);
          const TwoBlockWords blend = BlendLanes<acrossWhole(), downWhole()>(upper, lower, across, down);
          values[channel] = Select(onCard, blend, SplatWord(fill[channel]));
        }
      });
      PackColourRuns(values[0] | (values[1] << 8), values[2], pointValues, partnerValues);
    }
  }

  template <int kStep>
  VELMORA_INLINE void WriteRun(const SourcePoints& points, int first, int count, unsigned char* row,
                               int x0) const {
    const int32_t* __restrict offset = points.offset + first;
    const int32_t* __restrict onCard = points.onCard + first;
    unsigned char* __restrict out = row + x0 * kBytesPerPixel;
    uint16_t* __restrict ups = upper;
    uint16_t* __restrict lows = lower;
    if (kBytesPerPixel == 1) {
#pragma GCC unroll 4
      for (int k = 0; k < count; ++k) {
        const unsigned char* p = base + offset[k];
        ups[k] = Pair(p);
        lows[k] = Pair(p + stride);
      }
      Blend(ups, lows, points.phaseX + first, points.phaseY + first, count, plane, value);
      const uint16_t* __restrict blended = value;
      const int32_t background = fill[0];
      for (int k = 0; k < count; ++k) {
        const int32_t keep = -onCard[k];  // all bits set on the card
        out[kStep * k] = static_cast<unsigned char>((blended[k] & keep) | (background & ~keep));
      }
      return;
    }
    // 24 bits: blue, green and red of a point in the three planes.
    const unsigned char* const from = base;
    const size_t below = stride;
    const size_t g = plane;
    const size_t r = 2 * plane;
    for (int k = 0; k < count; ++k) {
      // The two pixels of a row in one word: b0 g0 r0 b1 g1 r1 in its low bytes.
      const uint64_t top = lanes::EightBytesAt(from + offset[k]);
      const uint64_t bottom = lanes::EightBytesAt(from + offset[k] + below);
      ups[k] = static_cast<uint16_t>((top & 0xFF) | ((top >> 16) & 0xFF00));
      ups[g + k] = static_cast<uint16_t>(((top >> 8) & 0xFF) | ((top >> 24) & 0xFF00));
      ups[r + k] = static_cast<uint16_t>(((top >> 16) & 0xFF) | ((top >> 32) & 0xFF00));
      lows[k] = static_cast<uint16_t>((bottom & 0xFF) | ((bottom >> 16) & 0xFF00));
      lows[g + k] = static_cast<uint16_t>(((bottom >> 8) & 0xFF) | ((bottom >> 24) & 0xFF00));
      lows[r + k] = static_cast<uint16_t>(((bottom >> 16) & 0xFF) | ((bottom >> 32) & 0xFF00));
    }
    Blend(ups, lows, points.phaseX + first, points.phaseY + first, count, plane, value);
    const uint16_t* __restrict blended = value;
    const uint32_t background = static_cast<uint32_t>(fill[0]) | (static_cast<uint32_t>(fill[1]) << 8) |
                                (static_cast<uint32_t>(fill[2]) << 16);
    for (int k = 0; k < count; ++k) {
      unsigned char* pixel = out + kStep * k * kBytesPerPixel;
      const uint32_t keep = static_cast<uint32_t>(-onCard[k]);  // all bits set on the card
      const uint32_t colour = static_cast<uint32_t>(blended[k]) |
                              (static_cast<uint32_t>(blended[g + k]) << 8) |
                              (static_cast<uint32_t>(blended[r + k]) << 16);
      const uint32_t chosen = (colour & keep) | (background & ~keep);
      pixel[0] = static_cast<unsigned char>(chosen);
      pixel[1] = static_cast<unsigned char>(chosen >> 8);
      pixel[2] = static_cast<unsigned char>(chosen >> 16);
    }
  }
};

VELMORA_END_VARIANT
}  // namespace cardimage
