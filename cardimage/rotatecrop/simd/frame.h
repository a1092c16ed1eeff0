// The fast form of the rotate-and-crop traversal, which the seven methods
// share (each with its sampler). It gives the bytes of the plain traversal
// (plain/plain_traversal.h: the points A, B, C and D of every step, in
// step order, each written as it is visited), organised for speed.
//
// Where the points of a step coincide (i = 0 or j = 0) they share their
// source point, and in the plain order the pixel keeps the value of the
// point handled last: D over A in the centre column of the lower half, C
// over B in the upper half, C over A and D over B in the centre row. The
// frame therefore writes each pixel once, with the point that the plain
// order writes last, and hands the sampler whole runs of one output row:
//
//   row halfH + i (i = 0 .. halfH)   right: A, j >= 1   left: D, j >= 0
//   row halfH - i (i = 1 .. halfH)   right: C, j >= 0   left: B, j >= 1
//   row H - 1 when H is even         right: A, j >= 1   left: D-type, j >= 0
//
// the right runs reaching j = halfW + 1 (column W - 1) when W is even. B
// and D take the complements of their partners' phases (A, C, and in the
// even last row the A-type point), as the plain order makes them. Since
// every pixel is written once, by its own point, the order of the runs
// does not change any value: the frame goes through the output in tiles
// of steps across all rows, so that the source rows a tile reads stay in
// the first-level cache (see FrameTraversal), and asks for source pixels
// ahead of their reads (SourcePrefetch).
//
// A sampler is a small record with
//   static const int kBitCount;            24, 8 or 1
//   static const bool kInterpolating;      real points and phases, or whole points
//   static const bool kBlockSampling;      see below
//   static size_t ScratchBytes(int count); work space for a run of count points
//   Sampler(const BitmapImage& bordered, const unsigned char* fillColor,
//           void* scratch, int runLength);
//   template <int kStep>
//   void WriteRun(const SourcePoints& points, int first, int count,
//                 unsigned char* row, int x0);
// WriteRun writes points first .. first + count - 1 into output pixels
// x0, x0 + kStep, ... (kStep +1 or -1) of row: the sampled value where a
// point lies on the card, the fill colour elsewhere (each output pixel is
// written by one run only, so that is the pixel's final value).
//
// A sampler whose kBlockSampling is true also samples whole blocks of
// eight located points (block_runs.h); the frame then locates, samples and
// writes the runs of every row but the last even one a block at a time.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

#include <math.h>

#include "analysis/analysis_state.h"
#include "rotatecrop/method_frame.h"
#include "rotatecrop/rotate_crop.h"
#include "rotatecrop/simd/block_runs.h"
#include "rotatecrop/simd/source_points.h"
#include "rotatecrop/simd/traversal_records.h"
#include "rotatecrop/simd/vector_variant.h"

namespace cardimage {

// Source pixels the frame asks for ahead of their reads, since the
// processor's own prefetching does not foresee them:
// - Where the output rows run down the source columns, each output row of
//   a tile reads one pixel of each of the tile's source rows, a stride
//   apart, a pixel on from the row before, and the tile's source rows of a
//   large picture outgrow the caches. Every `interval` rows the frame asks
//   for the pixels that the row `ahead` rows further on reads at each step
//   of the tile; the interval is about a cache line of pixels.
// - Where they run along the source rows, each output row reads stretches
//   of source rows that the rows before it did not (the next rows down),
//   and the processor follows a stretch only once its reads have begun.
//   Every row the frame asks for the stretches that the row kAlongAhead
//   rows further on reads, one pixel in each cache line.
// Both cover the four kinds of point; the neighbouring rows that an
// interpolation reads as well are the next rows' or steps' own.
struct SourcePrefetch {
  int interval;  // output rows between two prefetches
  int ahead;     // output rows from a row to the row it prefetches for
};
const SourcePrefetch kPrefetch24 = {16, 48};  // 48 bytes of 24-bit pixels
const SourcePrefetch kPrefetch8 = {64, 128};  // 64 bytes of 8-bit pixels
const int kAlongAhead = 8;                    // output rows
const int kCacheLine = 64;                    // bytes

VELMORA_BEGIN_VARIANT

// Asks for the source pixels of the points A, B, C and D of row distance
// i at every jStep-th step of j0 .. j0 + count - 1 (those inside the
// border copy).
VELMORA_INLINE void PrefetchSourcePoints(const BitmapImage& bordered, const CardOutline& card, double si,
                                         double ci, const double* cosSteps, const double* sinSteps, int j0,
                                         int count, int bytesPerPixel, int jStep) {
  const double cx = card.centerX;
  const double cy = card.centerY;
  for (int j = j0; j < j0 + count; j += jStep) {
    const double cj = cosSteps[j];
    const double sj = sinSteps[j];
    // A, then C; B and D are the centre minus their offsets.
    const double us[2] = {si + cj, cj - si};
    const double vs[2] = {ci - sj, -sj - ci};
    for (int k = 0; k < 4; ++k) {
      const double u = k < 2 ? us[k] : -us[k - 2];
      const double v = k < 2 ? vs[k] : -vs[k - 2];
      const double x = cx + u + kBorderWidth;
      const double y = cy + v + kBorderWidth;
      if (!(x >= 0.0 && y >= 0.0 && x < bordered.width && y < bordered.height)) continue;
      __builtin_prefetch(bordered.pixels + static_cast<size_t>(y) * bordered.stride +
                         static_cast<size_t>(x) * bytesPerPixel);
    }
  }
}

// The steps j0 .. j0 + right - 1 of the right runs and j0 .. j0 + left - 1
// of the left runs of every row; step 0 belongs to the left runs (skip).
struct Tile {
  int j0;
  StepTables tables;  // from step j0 on: entry 0 of each run is step j0
  int right, left, skip;
};

// The traversal of one method call, a tile at a time. Where the output
// rows run more down the source columns than along the source rows (a
// turn near a quarter: acrossRows), an output row reads a source row a
// step; a tile of half a chunk keeps the source rows that it reads in the
// first-level cache while it moves down the output, and the 8-bit block
// samplers do eight rows at once, whose points then lie along source rows.
template <class Sampler>
struct FrameTraversal {
  static constexpr bool kReal = Sampler::kInterpolating;
  static constexpr int kBits = Sampler::kBitCount;

  const BitmapImage& bordered;
  const Sampler& sampler;
  const CardOutline& card;
  TraversalWork& work;
  StepTables steps;
  unsigned char* pixels;  // of the result
  size_t stride;
  int height, halfW, halfH;
  int rightCount, leftCount;  // steps of the right and left runs of a row
  bool acrossRows, evenH;

  VELMORA_INLINE void Run() const {
    const int tileSteps = acrossRows ? kTileSteps / 2 : kTileSteps;
    for (int j0 = 0; j0 < rightCount; j0 += tileSteps) {
      const int right = rightCount - j0 < tileSteps ? rightCount - j0 : tileSteps;
      const int left = leftCount - j0 < right ? leftCount - j0 : right;
      const Tile tile = {j0, StepTables{steps.c + j0, steps.s + j0}, right, left, j0 == 0 ? 1 : 0};
      RunTile(tile);
    }
  }

  VELMORA_INLINE void RunTile(const Tile& tile) const {
    const int lastI = halfH + (evenH ? 1 : 0);
    int nextPrefetch = 0;  // the output row of the tile's next prefetch
    for (int i = 0; i <= lastI; ++i) {
      if constexpr (kBits != 1) Prefetch(tile, i, nextPrefetch);
      if constexpr (Sampler::kBlockSampling) {
        if (i != halfH + 1) {
          i += WriteRowPairInBlocks(tile, i) - 1;
          continue;
        }
      }
      WriteRowPairRuns(tile, i);
    }
  }

  // The prefetches of SourcePrefetch before row i. A row count, not i
  // modulo the interval: the 8-bit block samplers move on by eight rows
  // at a time.
  VELMORA_INLINE void Prefetch(const Tile& tile, int i, int& nextPrefetch) const {
    const SourcePrefetch prefetch = kBits == 24 ? kPrefetch24 : kPrefetch8;
    if (acrossRows && i >= nextPrefetch && i + prefetch.ahead <= halfH) {
      PrefetchSourcePoints(bordered, card, steps.s[i + prefetch.ahead], steps.c[i + prefetch.ahead], steps.c,
                           steps.s, tile.j0, tile.right, kBits / 8, 1);
      nextPrefetch = i + prefetch.interval;
    } else if (!acrossRows && i + kAlongAhead <= halfH) {
      PrefetchSourcePoints(bordered, card, steps.s[i + kAlongAhead], steps.c[i + kAlongAhead], steps.c,
                           steps.s, tile.j0, tile.right, kBits / 8, kCacheLine / (kBits / 8));
    }
  }

  // Row pair i as block runs (block_runs.h), or with the rows i .. i + 7
  // where those can go eight at once; returns the rows written.
  VELMORA_INLINE int WriteRowPairInBlocks(const Tile& tile, int i) const {
    const RowPairRuns runs = RunsOf(tile, i);
    if constexpr (kBits == 8) {
      const int shared = (tile.left < tile.right ? tile.left : tile.right) - tile.skip;
      if (acrossRows && i >= 1 && i + lanes::kLanes - 1 <= halfH && shared >= lanes::kLanes) {
        WriteEightRowPairsOfTile(tile, i, shared / lanes::kLanes, runs);
        return lanes::kLanes;
      }
    }
    WriteRowPairBlocks(sampler, card, tile.tables, steps.s[i], steps.c[i], runs, 0, kAllSteps);
    return 1;
  }

  VELMORA_INLINE RowPairRuns RunsOf(const Tile& tile, int i) const {
    unsigned char* lower = pixels + (halfH + i) * stride;
    unsigned char* upper = i == 0 ? nullptr : pixels + (halfH - i) * stride;
    return RowPairRuns{
        lower,      upper,    (halfW + tile.j0) * (kBits / 8), (halfW - tile.j0) * (kBits / 8), tile.skip,
        tile.right, tile.left};
  }

  // Eight row pairs at once (WriteEightRowPairs) for the steps that all
  // four runs write, a block at a time; then the steps that not all four
  // write, row by row.
  VELMORA_INLINE void WriteEightRowPairsOfTile(const Tile& tile, int i, int blocks,
                                               const RowPairRuns& runs) const {
    WriteEightRowPairs(sampler, card, steps.c, steps.s, i, tile.j0 + tile.skip, blocks, pixels, stride, halfW,
                       halfH);
    const int done = tile.skip + blocks * lanes::kLanes;
    for (int r = 0; r < lanes::kLanes; ++r) {
      RowPairRuns rest = runs;
      rest.lower = pixels + (halfH + i + r) * stride;
      rest.upper = pixels + (halfH - i - r) * stride;
      const double si = steps.s[i + r];
      const double ci = steps.c[i + r];
      WriteRowPairBlocks(sampler, card, tile.tables, si, ci, rest, done, kAllSteps);
      if (tile.skip > 0) WriteRowPairBlocks(sampler, card, tile.tables, si, ci, rest, 0, 1);
    }
  }

  // Row pair i (or the last even row, i = halfH + 1) as located runs of
  // points, which the sampler writes.
  VELMORA_INLINE void WriteRowPairRuns(const Tile& tile, int i) const {
    const bool lastEvenRow = i == halfH + 1;
    const double si = steps.s[i];
    const double ci = steps.c[i];
    const int right = tile.right, left = tile.left, skip = tile.skip;
    if (lastEvenRow) {
      // A-type points, and D-type points (the centre minus C's offsets)
      // that pair with the A-type points.
      LocatePoints<kReal, kBits, PointKind::kA>(card, tile.tables, si, ci, right, work.a);
      if (left > 0) {
        LocatePoints<kReal, kBits, PointKind::kD>(card, tile.tables, si, ci, left, work.d);
        if (kReal) TakePartnerPhases(work.a, left, work.d);
      }
    } else {
      LocatePointPairs<kReal, kBits, PointKind::kA>(card, tile.tables, si, ci, right, work.a, work.b);
      LocatePointPairs<kReal, kBits, PointKind::kC>(card, tile.tables, si, ci, right, work.c, work.d);
    }
    unsigned char* lower = pixels + (lastEvenRow ? height - 1 : halfH + i) * stride;
    sampler.template WriteRun<1>(work.a, skip, right - skip, lower, halfW + tile.j0 + skip);
    if (left > 0) sampler.template WriteRun<-1>(work.d, 0, left, lower, halfW - tile.j0);
    // Row i = 0 has no upper partner, nor has the last even row.
    if (i == 0 || lastEvenRow) return;
    unsigned char* upper = pixels + (halfH - i) * stride;
    sampler.template WriteRun<1>(work.c, 0, right, upper, halfW + tile.j0);
    if (left > skip) sampler.template WriteRun<-1>(work.b, skip, left - skip, upper, halfW - tile.j0 - skip);
  }
};

// A rotate-and-crop method in the fast form with Sampler (rotate_crop.h).
template <class Sampler>
VELMORA_INLINE int RunRotateCropFrame(const BitmapImage& bordered, BitmapImage& result, double theta,
                                      const unsigned char* fillColor, ResultDestination destination) {
  const CardGeometry& geometry = analysisState.geometry;
  // The 8- and 24-bit samplers write the fill colour themselves wherever a
  // point is off the card, and every pixel is written by one run, so their
  // pictures need no fill beforehand; 1-bit pixels off the card keep it.
  constexpr bool kFillFirst = Sampler::kBitCount == 1;
  bool inPlace = false;
  if (!PrepareResult(geometry, bordered, Sampler::kBitCount, fillColor, kFillFirst, destination, result,
                     inPlace)) {
    return 0;
  }
  const int width = result.width;
  const int height = result.height;
  const double cosTheta = cos(theta);
  const double sinTheta = sin(theta);
  StepTables steps;
  double* tables = MakeStepTables(StepCount(width, height), cosTheta, sinTheta, steps);
  TraversalWork work = {};
  if (tables == nullptr ||
      !AllocateTraversalWork(kRunChunk, geometry, Sampler::ScratchBytes(kRunChunk), work)) {
    free(tables);
    ReleaseTraversalWork(work);
    return 0;
  }
  if (inPlace) PlaceResultInDestination(destination, fillColor, kFillFirst, result);

  const CardOutline card = {geometry.centerX, geometry.centerY, geometry.firstRow,
                            geometry.lastRow, work.spanLeft,    work.spanRight,
                            bordered.stride,  work.blockLeft,   work.blockRight};
  const Sampler sampler(bordered, fillColor, work.scratch, kRunChunk);
  const int halfW = (width - 1) >> 1;
  const int halfH = (height - 1) >> 1;
  const bool evenW = (width % 2) == 0;
  const FrameTraversal<Sampler> traversal = {bordered,
                                             sampler,
                                             card,
                                             work,
                                             steps,
                                             result.pixels,
                                             static_cast<size_t>(result.stride),
                                             height,
                                             halfW,
                                             halfH,
                                             halfW + 1 + (evenW ? 1 : 0),  // j = 0 .. halfW (+ 1)
                                             halfW + 1,                    // j = 0 .. halfW
                                             fabs(sinTheta) > fabs(cosTheta),
                                             (height % 2) == 0};
  traversal.Run();
  free(tables);
  ReleaseTraversalWork(work);
  return 1;
}

VELMORA_END_VARIANT
}  // namespace cardimage
