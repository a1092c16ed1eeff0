// Runs of the traversal done a block of eight steps at a time, for the
// samplers that sample a whole block of located points at once (their
// kBlockSampling is true): the points of a kind (A or C) and their
// point-symmetric partners (B or D) are located, sampled and written in
// one pass, with no arrays in between. The point of step j goes to pixel
// j of its row run (forward, step +1), the partner to pixel -j of its own
// (backward, step -1), exactly as the runs of rotate_crop_frame.h write
// them (a row pointer addresses pixel 0 of its run). A sampler with block
// sampling provides
//   typedef ... Values;  lanes::EightBytes (8 bits) or lanes::ColourBlock
//   void SampleBlocks(const PointBlock& points, const PointBlock& partners,
//                     Values& pointValues, Values& partnerValues) const;
// giving each lane's output pixel: the sampled value where the point lies
// on the card, the fill colour elsewhere.
#pragma once

#include <stdint.h>
#include <string.h>

#include "rotatecrop/lane_vectors.h"
#include "rotatecrop/source_points.h"
#include "rotatecrop/vector_clones.h"

namespace cardimage {

// One run of a block: lanes j .. j + 7 of the run go to out[kStep * lane]
// for the lanes first <= lane < count.
template <int kStep>
VELMORA_INLINE void WriteBlockRun(lanes::ColourBlock values, int j, int first, int count, unsigned char* row) {
  const int kPixel = 3;
  if (j >= first && j + lanes::kLanes <= count) {
    if (kStep > 0) {
      lanes::StoreColours(values, row + kPixel * j);
    } else {
      lanes::StoreColours(lanes::Reversed(values), row - kPixel * (j + lanes::kLanes - 1));
    }
    return;
  }
  for (int lane = 0; lane < lanes::kLanes; ++lane) {
    const int step = j + lane;
    if (step >= first && step < count) {
      const uint32_t colour = static_cast<uint32_t>(values.words[lane]);
      unsigned char* pixel = row + kStep * kPixel * step;
      pixel[0] = static_cast<unsigned char>(colour);
      pixel[1] = static_cast<unsigned char>(colour >> 8);
      pixel[2] = static_cast<unsigned char>(colour >> 16);
    }
  }
}

template <int kStep>
VELMORA_INLINE void WriteBlockRun(lanes::EightBytes values, int j, int first, int count, unsigned char* row) {
  if (j >= first && j + lanes::kLanes <= count) {
    if (kStep > 0) {
      memcpy(row + j, &values, sizeof values);
    } else {
      const lanes::EightBytes reversed = lanes::Reversed(values);
      memcpy(row - j - (lanes::kLanes - 1), &reversed, sizeof reversed);
    }
    return;
  }
  for (int lane = 0; lane < lanes::kLanes; ++lane) {
    const int step = j + lane;
    if (step >= first && step < count) row[kStep * step] = static_cast<unsigned char>(values[lane]);
  }
}

// The points of kind kKind (A or C) for the steps first .. count - 1 into
// forward[j], and their partners for partnerFirst .. partnerCount - 1
// into backward[-j]; a null row is not written. The step tables hold at
// least kLanes - 1 entries beyond the larger count (their values there
// are located and discarded).
template <class Sampler, PointKind kKind>
VELMORA_INLINE void WriteBlockRuns(const Sampler& sampler, const CardOutline& card, const StepTables& steps,
                                   double si, double ci, int first, int count, unsigned char* forward,
                                   int partnerFirst, int partnerCount, unsigned char* backward) {
  constexpr bool kReal = Sampler::kInterpolating;
  constexpr int kBits = Sampler::kBitCount;
  const RowLimits limits = LimitsOf(card);
  if (forward == nullptr) count = 0;
  if (backward == nullptr) partnerCount = 0;
  const int steps8 = count > partnerCount ? count : partnerCount;
  for (int j = 0; j < steps8; j += lanes::kLanes) {
    lanes::Doubles u, v;
    BlockOffsets<kKind == PointKind::kA>(steps.c, steps.s, si, ci, j, u, v);
    PointBlock point, mirror;
    LocateBlockPair<kReal, kBits>(u, v, card, limits, Sampler::kWindowColumns, point, mirror);
    typename Sampler::Values pointValues, mirrorValues;
    sampler.SampleBlocks(point, mirror, pointValues, mirrorValues);
    if (j < count) WriteBlockRun<1>(pointValues, j, first, count, forward);
    if (j < partnerCount) WriteBlockRun<-1>(mirrorValues, j, partnerFirst, partnerCount, backward);
  }
}

}  // namespace cardimage
