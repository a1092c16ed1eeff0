// Runs of the traversal done a block of eight steps at a time, for the
// samplers that sample a whole block of located points at once (their
// kBlockSampling is true): the points of a kind (A or C) and their
// point-symmetric partners (B or D) are located, sampled and written in
// one pass, with no arrays in between. The point of step j goes to pixel
// j of its row run (forward, step +1), the partner to pixel -j of its own
// (backward, step -1), exactly as the runs of frame.h write them (a row
// pointer addresses pixel 0 of its run), so that every pixel gets the
// value the plain traversal gives it. A sampler with block sampling
// provides
//   typedef ... Values;  lanes::EightBytes (8 bits) or lanes::ColourRun (24)
//   void SampleBlocks(const PointBlock& points, const PointBlock& partners,
//                     Values& pointValues, Values& partnerValues) const;
// giving each lane's output pixel: the sampled value where the point lies
// on the card, the fill colour elsewhere.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "rotatecrop/simd/lanes.h"
#include "rotatecrop/simd/source_points.h"
#include "rotatecrop/simd/vector_variant.h"

namespace cardimage {
VELMORA_BEGIN_VARIANT

// One run of a block: lanes j .. j + 7 of the run go to out[kStep * lane]
// for the lanes first <= lane < count. A 24-bit run's bytes come as
// stored (lanes::ColourRun): forward, lane 0 first; backward, lane 7 first.
template <int kStep>
VELMORA_INLINE void WriteBlockRun(const lanes::ColourRun& values, int j, int first, int count,
                                  unsigned char* row) {
  const int kPixel = 3;
  if (j >= first && j + lanes::kLanes <= count) {
    unsigned char* start = kStep > 0 ? row + kPixel * j : row - kPixel * (j + lanes::kLanes - 1);
    memcpy(start, &values.head, sizeof values.head);
    lanes::StoreEightBytes(start + sizeof values.head, values.tail);
    return;
  }
  unsigned char bytes[kPixel * lanes::kLanes];
  memcpy(bytes, &values.head, sizeof values.head);
  lanes::StoreEightBytes(bytes + sizeof values.head, values.tail);
  for (int lane = 0; lane < lanes::kLanes; ++lane) {
    const int step = j + lane;
    if (step >= first && step < count) {
      const int slot = kStep > 0 ? lane : lanes::kLanes - 1 - lane;
      memcpy(row + kStep * kPixel * step, bytes + kPixel * slot, kPixel);
    }
  }
}

template <int kStep>
VELMORA_INLINE void WriteBlockRun(lanes::EightBytes values, int j, int first, int count, unsigned char* row) {
  if (j >= first && j + lanes::kLanes <= count) {
    if (kStep > 0) {
      lanes::StoreEightBytes(row + j, values);
    } else {
      lanes::StoreEightBytes(row - j - (lanes::kLanes - 1), lanes::Reversed(values));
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
// into backward[-j]; a null row is not written. The blocks start at the
// smaller first step. The step tables hold at least kLanes - 1 entries
// beyond the larger count (their values there are located and
// discarded).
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
  for (int j = first < partnerFirst ? first : partnerFirst; j < steps8; j += lanes::kLanes) {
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

// The four runs of an output row pair in one tile of steps: A into the
// lower row's right run and B into the upper row's left run, C into the
// upper right and D into the lower left. The row i = 0 is one row (upper
// null): only A and D write it. Steps below skip belong to the left runs
// (A and B start at skip).
struct RowPairRuns {
  unsigned char* lower;
  unsigned char* upper;
  int rightByte, leftByte;  // the tile's first step's pixel, right and left
  int skip, right, left;    // the steps of the right runs and of the left runs
};

const int kAllSteps = 1 << 30;

// The steps from .. to - 1 of the four runs of a row pair, a block at a
// time (WriteBlockRuns).
template <class Sampler>
VELMORA_INLINE void WriteRowPairBlocks(const Sampler& sampler, const CardOutline& card,
                                       const StepTables& steps, double si, double ci, const RowPairRuns& runs,
                                       int from, int to) {
  const int right = runs.right < to ? runs.right : to;
  const int left = runs.left < to ? runs.left : to;
  const int fromA = from > runs.skip ? from : runs.skip;
  unsigned char* upperRight = runs.upper == nullptr ? nullptr : runs.upper + runs.rightByte;
  unsigned char* upperLeft = runs.upper == nullptr ? nullptr : runs.upper + runs.leftByte;
  WriteBlockRuns<Sampler, PointKind::kA>(sampler, card, steps, si, ci, fromA, right,
                                         runs.lower + runs.rightByte, fromA, left, upperLeft);
  WriteBlockRuns<Sampler, PointKind::kC>(sampler, card, steps, si, ci, from, right, upperRight, from, left,
                                         runs.lower + runs.leftByte);
}

// rows[k] = the bytes k of blocks[0 .. 7]: an 8 x 8 transposition.
VELMORA_INLINE void TransposeBlocks(const lanes::EightBytes (&blocks)[lanes::kLanes],
                                    lanes::EightBytes (&rows)[lanes::kLanes]) {
  using namespace lanes;
  Shorts pairs[4];  // lane r: byte r of blocks 2q and 2q + 1
  for (int q = 0; q < 4; ++q) {
    pairs[q] = (Shorts)__builtin_shufflevector(blocks[2 * q], blocks[2 * q + 1], 0, 16, 1, 17, 2, 18, 3, 19,
                                               4, 20, 5, 21, 6, 22, 7, 23);
  }
  // Lane r: byte r of four blocks, rows 0 .. 3 and 4 .. 7.
  const HalfInts low0123 = (HalfInts)__builtin_shufflevector(pairs[0], pairs[1], 0, 8, 1, 9, 2, 10, 3, 11);
  const HalfInts high0123 = (HalfInts)__builtin_shufflevector(pairs[0], pairs[1], 4, 12, 5, 13, 6, 14, 7, 15);
  const HalfInts low4567 = (HalfInts)__builtin_shufflevector(pairs[2], pairs[3], 0, 8, 1, 9, 2, 10, 3, 11);
  const HalfInts high4567 = (HalfInts)__builtin_shufflevector(pairs[2], pairs[3], 4, 12, 5, 13, 6, 14, 7, 15);
  const HalfInts twoRows[4] = {__builtin_shufflevector(low0123, low4567, 0, 4, 1, 5),
                               __builtin_shufflevector(low0123, low4567, 2, 6, 3, 7),
                               __builtin_shufflevector(high0123, high4567, 0, 4, 1, 5),
                               __builtin_shufflevector(high0123, high4567, 2, 6, 3, 7)};
  for (int q = 0; q < 4; ++q) {
    const SixteenBytes bytes = (SixteenBytes)twoRows[q];
    rows[2 * q] = bytes;
    rows[2 * q + 1] =
        __builtin_shufflevector(bytes, bytes, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
  }
}

// Eight blocks whose lanes are eight rows, written as eight rows of eight
// pixels from first, each row rowStep bytes from the one before: block k
// into pixel k of each row, or pixel 7 - k when kBackward.
template <bool kBackward>
VELMORA_INLINE void WriteTransposed(const lanes::EightBytes (&blocks)[lanes::kLanes], unsigned char* first,
                                    ptrdiff_t rowStep) {
  lanes::EightBytes rows[lanes::kLanes];
  TransposeBlocks(blocks, rows);
  for (int r = 0; r < lanes::kLanes; ++r) {
    const lanes::EightBytes row = kBackward ? lanes::Reversed(rows[r]) : rows[r];
    lanes::StoreEightBytes(first + r * rowStep, row);
  }
}

// Eight row pairs at once, for 8-bit samplers with block sampling: the
// lanes of a block are the rows i .. i + 7 at one step j, whose source
// points lie along a source row where the output rows run down the
// source columns (a turn near a quarter), so that the samplers' row
// windows apply. Writes the steps j = first .. first + 8 n - 1 of all four
// runs of the lower rows halfH + i + r and the upper rows halfH - i - r
// (r = 0 .. 7; 1 <= i and i + 7 <= halfH), each pixel with the value of
// its own point as the row-wise runs give it. The step tables hold at
// least i + 7 entries.
template <class Sampler>
VELMORA_INLINE void WriteEightRowPairs(const Sampler& sampler, const CardOutline& card,
                                       const double* cosSteps, const double* sinSteps, int i, int first,
                                       int blocks, unsigned char* pixels, size_t stride, int halfW,
                                       int halfH) {
  using namespace lanes;
  static_assert(Sampler::kBitCount == 8, "the transposition moves bytes");
  constexpr bool kReal = Sampler::kInterpolating;
  const RowLimits limits = LimitsOf(card);
  const Doubles si = LoadDoubles(sinSteps + i);
  const Doubles ci = LoadDoubles(cosSteps + i);
  for (int block = 0; block < blocks; ++block) {
    const int j0 = first + kLanes * block;
    // [k]: lane r is row r's pixel at step j0 + k.
    EightBytes a[kLanes], b[kLanes], c[kLanes], d[kLanes];
    for (int k = 0; k < kLanes; ++k) {
      const Doubles cj = SplatDouble(cosSteps[j0 + k]);
      const Doubles sj = SplatDouble(sinSteps[j0 + k]);
      PointBlock point, mirror;
      // The offsets of BlockOffsets with the roles of the rows and the
      // steps exchanged (the same sums: addition is commutative).
      LocateBlockPair<kReal, 8>(si + cj, ci - sj, card, limits, Sampler::kWindowColumns, point, mirror);
      sampler.SampleBlocks(point, mirror, a[k], b[k]);
      LocateBlockPair<kReal, 8>(cj - si, -sj - ci, card, limits, Sampler::kWindowColumns, point, mirror);
      sampler.SampleBlocks(point, mirror, c[k], d[k]);
    }
    const size_t right = static_cast<size_t>(halfW + j0);
    const size_t left = static_cast<size_t>(halfW - j0 - (kLanes - 1));
    unsigned char* lowerRows = pixels + (halfH + i) * stride;
    unsigned char* upperRows = pixels + (halfH - i) * stride;
    const ptrdiff_t down = static_cast<ptrdiff_t>(stride);
    WriteTransposed<false>(a, lowerRows + right, down);   // A: lower rows, right of the centre
    WriteTransposed<true>(d, lowerRows + left, down);     // D: lower rows, left
    WriteTransposed<false>(c, upperRows + right, -down);  // C: upper rows, right
    WriteTransposed<true>(b, upperRows + left, -down);    // B: upper rows, left
  }
}

VELMORA_END_VARIANT
}  // namespace cardimage
