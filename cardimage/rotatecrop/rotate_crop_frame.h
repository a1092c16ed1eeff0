// The frame that the seven rotate-and-crop methods share. It makes the
// result picture (CardGeometry's sideLength2 wide and sideLength1 tall),
// fills it, builds the step tables k * cos(theta) and k * sin(theta) by
// repeated addition, and visits every output pixel, mapping it through a
// turn by theta about the card's centre into the border copy. A pixel
// whose source point lies on the card takes the sampler's value there;
// every other pixel keeps the fill colour.
//
// The traversal works outward from the output centre (halfW, halfH), four
// point-symmetric pixels a step (see source_points.h). Where the points of
// a step coincide (i = 0 or j = 0) they share their source point, and the
// pixel keeps the value of the point handled last: D over A in the centre
// column of the lower half, C over B in the upper half, C over A and D
// over B in the centre row. The frame therefore writes each pixel once,
// with the point that would have been written last, and hands the sampler
// whole runs of one output row:
//
//   row halfH + i (i = 0 .. halfH)   right: A, j >= 1   left: D, j >= 0
//   row halfH - i (i = 1 .. halfH)   right: C, j >= 0   left: B, j >= 1
//   row H - 1 when H is even         right: A, j >= 1   left: D-type, j >= 0
//
// the right runs reaching j = halfW + 1 (column W - 1) when W is even. B
// and D take the complements of their partners' phases (A, C, and in the
// even last row the A-type point), as the point order makes them.
//
// A sampler is a small record with
//   static const int kBitCount;            24, 8 or 1
//   static const bool kInterpolating;      real points and phases, or whole points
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
#include "rotatecrop/block_runs.h"
#include "rotatecrop/result_picture.h"
#include "rotatecrop/rotate_crop.h"
#include "rotatecrop/source_points.h"
#include "rotatecrop/vector_variant.h"

namespace cardimage {

// Largest side of a result and largest centre coordinate that keep every
// source coordinate of the traversal well inside the int range.
const int kMaxResultSide = 1 << 28;    // pixels
const int kMaxCenterOffset = 1 << 29;  // pixels

// True when the card outline in geometry lies inside the source picture
// of bordered, so that no sample the frame takes leaves the border copy.
bool CardOutlineFits(const CardGeometry& geometry, const BitmapImage& bordered);

// Steps of a row that are located and sampled together: the work memory
// stays the same whatever the size of the card.
const int kRunChunk = 256;
// Steps of a row that one tile of the traversal covers: one chunk, or half
// a chunk where the rows run down the source columns (see the frame).
const int kTileSteps = kRunChunk;

// Work memory of one method call, in one block: the four point runs of a
// chunk of steps (runLength entries each), the card's column limits as two
// arrays and their bounds over kBlockRows rows as two more, and the
// sampler's scratch space.
struct TraversalWork {
  SourcePoints a, b, c, d;
  int32_t* spanLeft;
  int32_t* spanRight;
  int32_t* blockLeft;  // over kBlockRows rows, see CardOutline
  int32_t* blockRight;
  void* scratch;
  void* block;
};

// Allocates the work memory and copies the column limits of geometry's
// card rows into it. Returns false when the allocation fails.
bool AllocateTraversalWork(int runLength, const CardGeometry& geometry, size_t scratchBytes,
                           TraversalWork& work);
void ReleaseTraversalWork(TraversalWork& work);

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

template <class Sampler>
VELMORA_INLINE int RunRotateCropFrame(const BitmapImage& bordered, BitmapImage& result, double theta,
                                      const unsigned char* fillColor) {
  const CardGeometry& geometry = analysisState.geometry;
  const int width = geometry.sideLength2;
  const int height = geometry.sideLength1;
  if (width > kMaxResultSide || height > kMaxResultSide) return 0;
  if (!CardOutlineFits(geometry, bordered)) return 0;
  // The 8- and 24-bit samplers write the fill colour themselves wherever a
  // point is off the card, and every pixel is written by one run, so their
  // pictures need no fill beforehand; 1-bit pixels off the card keep it.
  constexpr bool kFillFirst = Sampler::kBitCount == 1;
  // A destination offered for the result is taken only once nothing can
  // fail any more, so that it stays as it was on every failure.
  ResultDestination destination;
  bool inPlace = false;
  if (TakeResultDestination(destination)) {
    if (!SetResultRecord(width, height, Sampler::kBitCount, result)) return 0;
    inPlace = result.imageSize <= destination.capacity;
  }
  if (!inPlace && !MakeResultPicture(width, height, Sampler::kBitCount, fillColor, result, kFillFirst)) {
    return 0;
  }

  const int halfW = (width - 1) >> 1;
  const int halfH = (height - 1) >> 1;
  const int steps = (halfW > halfH ? halfW : halfH) + 10;
  double* cosSteps = static_cast<double*>(malloc(sizeof(double) * (steps + 1)));
  double* sinSteps = static_cast<double*>(malloc(sizeof(double) * (steps + 1)));
  TraversalWork work = {};
  if (cosSteps == nullptr || sinSteps == nullptr ||
      !AllocateTraversalWork(kRunChunk, geometry, Sampler::ScratchBytes(kRunChunk), work)) {
    free(cosSteps);
    free(sinSteps);
    ReleaseTraversalWork(work);
    return 0;
  }
  if (inPlace) {
    result.pixels = destination.pixels;
    FillResultPixels(result, fillColor, kFillFirst);
    SetResultWrittenInPlace(true);
  }
  const double cosTheta = cos(theta);
  const double sinTheta = sin(theta);
  cosSteps[0] = 0.0;
  sinSteps[0] = 0.0;
  for (int k = 1; k <= steps; ++k) {
    cosSteps[k] = cosSteps[k - 1] + cosTheta;
    sinSteps[k] = sinSteps[k - 1] + sinTheta;
  }
  const bool evenW = (width % 2) == 0;
  const bool evenH = (height % 2) == 0;

  const CardOutline card = {geometry.centerX, geometry.centerY, geometry.firstRow,
                            geometry.lastRow, work.spanLeft,    work.spanRight,
                            bordered.stride,  work.blockLeft,   work.blockRight};
  Sampler sampler(bordered, fillColor, work.scratch, kRunChunk);
  const int rightCount = halfW + 1 + (evenW ? 1 : 0);  // j = 0 .. halfW (+ 1)
  const int leftCount = halfW + 1;                     // j = 0 .. halfW
  constexpr bool kReal = Sampler::kInterpolating;
  constexpr int kBits = Sampler::kBitCount;
  unsigned char* const pixels = result.pixels;
  const size_t stride = static_cast<size_t>(result.stride);

  // Tiles of steps across all rows. Where the output rows run more down
  // the source columns than along the source rows (a turn near a
  // quarter), an output row reads a source row a step; a tile keeps the
  // source rows that it reads in the first-level cache while it moves
  // down the output, and the 8-bit block samplers do eight rows at once,
  // whose points then lie along source rows. Every pixel is written once,
  // by its own point, so the order of the tiles and rows does not change
  // any value.
  const bool acrossRows = fabs(sinTheta) > fabs(cosTheta);
  const int tileSteps = acrossRows ? kTileSteps / 2 : kTileSteps;
  const int lastI = halfH + (evenH ? 1 : 0);
  for (int j0 = 0; j0 < rightCount; j0 += tileSteps) {
    const StepTables tables = {cosSteps + j0, sinSteps + j0};
    const int right = rightCount - j0 < tileSteps ? rightCount - j0 : tileSteps;
    const int left = leftCount - j0 < right ? leftCount - j0 : right;
    const int skip = j0 == 0 ? 1 : 0;  // step 0 belongs to the left halves
    int nextPrefetch = 0;              // the output row of the tile's next prefetch
    for (int i = 0; i <= lastI; ++i) {
      const bool lastEvenRow = i == halfH + 1;
      unsigned char* lower = pixels + (lastEvenRow ? height - 1 : halfH + i) * stride;
      // The last even row has no upper partner: halfH - i would be -1.
      unsigned char* upper = lastEvenRow ? nullptr : pixels + (halfH - i) * stride;
      // The steps j of the row pair in this tile; the step tables are read
      // from j0 on, so that entry 0 of each run is step j0.
      const double si = sinSteps[i];
      const double ci = cosSteps[i];
      // A row count, not i modulo the interval: the 8-bit block samplers
      // move on by eight rows at a time.
      if constexpr (kBits != 1) {
        const SourcePrefetch prefetch = kBits == 24 ? kPrefetch24 : kPrefetch8;
        if (acrossRows && i >= nextPrefetch && i + prefetch.ahead <= halfH) {
          PrefetchSourcePoints(bordered, card, sinSteps[i + prefetch.ahead], cosSteps[i + prefetch.ahead],
                               cosSteps, sinSteps, j0, right, kBits / 8, 1);
          nextPrefetch = i + prefetch.interval;
        } else if (!acrossRows && i + kAlongAhead <= halfH) {
          PrefetchSourcePoints(bordered, card, sinSteps[i + kAlongAhead], cosSteps[i + kAlongAhead], cosSteps,
                               sinSteps, j0, right, kBits / 8, kCacheLine / (kBits / 8));
        }
      }
      if constexpr (Sampler::kBlockSampling) {
        if (!lastEvenRow) {
          const RowPairRuns runs = {lower,
                                    i == 0 ? nullptr : upper,
                                    (halfW + j0) * (kBits / 8),
                                    (halfW - j0) * (kBits / 8),
                                    skip,
                                    right,
                                    left};
          if constexpr (kBits == 8) {
            // Eight row pairs at once where the rows run down the source
            // columns; the steps that not all four runs write, row by row.
            const int shared = (left < right ? left : right) - skip;
            if (acrossRows && i >= 1 && i + lanes::kLanes - 1 <= halfH && shared >= lanes::kLanes) {
              const int blocks = shared / lanes::kLanes;
              WriteEightRowPairs(sampler, card, cosSteps, sinSteps, i, j0 + skip, blocks, pixels, stride,
                                 halfW, halfH);
              const int done = skip + blocks * lanes::kLanes;
              for (int r = 0; r < lanes::kLanes; ++r) {
                RowPairRuns rest = runs;
                rest.lower = pixels + (halfH + i + r) * stride;
                rest.upper = pixels + (halfH - i - r) * stride;
                WriteRowPairBlocks(sampler, card, tables, sinSteps[i + r], cosSteps[i + r], rest, done,
                                   kAllSteps);
                if (skip > 0)
                  WriteRowPairBlocks(sampler, card, tables, sinSteps[i + r], cosSteps[i + r], rest, 0, 1);
              }
              i += lanes::kLanes - 1;
              continue;
            }
          }
          WriteRowPairBlocks(sampler, card, tables, si, ci, runs, 0, kAllSteps);
          continue;
        }
      }
      if (lastEvenRow) {
        // The last even row: A-type points, and D-type points (the centre
        // minus C's offsets) that pair with the A-type points.
        LocatePoints<kReal, kBits, PointKind::kA>(card, tables, si, ci, right, work.a);
        if (left > 0) {
          LocatePoints<kReal, kBits, PointKind::kD>(card, tables, si, ci, left, work.d);
          if (kReal) TakePartnerPhases(work.a, left, work.d);
        }
      } else {
        LocatePointPairs<kReal, kBits, PointKind::kA>(card, tables, si, ci, right, work.a, work.b);
        LocatePointPairs<kReal, kBits, PointKind::kC>(card, tables, si, ci, right, work.c, work.d);
      }
      sampler.template WriteRun<1>(work.a, skip, right - skip, lower, halfW + j0 + skip);
      if (left > 0) sampler.template WriteRun<-1>(work.d, 0, left, lower, halfW - j0);
      if (i == 0 || lastEvenRow) continue;

      sampler.template WriteRun<1>(work.c, 0, right, upper, halfW + j0);
      if (left > skip) sampler.template WriteRun<-1>(work.b, skip, left - skip, upper, halfW - j0 - skip);
    }
  }

  free(cosSteps);
  free(sinSteps);
  ReleaseTraversalWork(work);
  return 1;
}

VELMORA_END_VARIANT
}  // namespace cardimage
