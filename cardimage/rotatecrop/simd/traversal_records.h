// The records of the fast traversal that hold no lane vectors: the kinds
// of point, the card outline that points are tested against, a run of
// located points, and the work memory of one method call. frame_work.cpp
// makes them once for every variant.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "analysis/card_geometry.h"

namespace cardimage {

// Points in a block of the traversal: the lanes of lanes.h.
const int kBlockPoints = 8;

enum class PointKind { kA, kB, kC, kD };

// What the traversal reads of CardGeometry (the centre, the card's rows,
// and each card row's inclusive column limits, spanLeft[y - firstRow] and
// spanRight[y - firstRow]) and the stride of the border copy it samples.
struct CardOutline {
  int centerX;
  int centerY;
  int firstRow;
  int lastRow;
  const int32_t* spanLeft;
  const int32_t* spanRight;
  int32_t borderedStride;
  // For the block traversal (block_runs.h): the largest left limit and
  // the smallest right limit of the card rows k .. k + kBlockRows - 1
  // (those of them that are card rows), at k = row - firstRow.
  const int32_t* blockLeft;
  const int32_t* blockRight;
};

// Source rows that the points of a block of steps may cover and still be
// tested as a whole: a quarter turn moves about one row a step.
const int kBlockRows = 9;
// A column span no block has: whole blocks get their offsets.
const int32_t kNoWindow = -1;

// Points of one run, indexed by the step j. A point that fails the
// outline test has onCard 0 and x, y and phases 0, so that a sampler may
// read at it without harm and discard the value.
struct SourcePoints {
  int32_t* x;       // source column; for interpolation the truncated one
  int32_t* phaseX;  // tenths of a pixel beyond x (interpolation only)
  int32_t* phaseY;
  int32_t* onCard;  // 1 when the point lies on the card
  int32_t* offset;  // byte of the source pixel in the border copy
};

// Each lane's limits read one by one, out of line so that the compiler
// keeps it a branch taken rarely instead of computing it for every block.
__attribute__((noinline)) void LaneLimits(const int32_t* rows, const int32_t* spanLeft,
                                          const int32_t* spanRight, int32_t* lefts, int32_t* rights);

// Steps of a row that are located and sampled together: the work memory
// stays the same whatever the size of the card.
const int kRunChunk = 256;
// Steps of a row that one tile of the traversal covers: one chunk, or half
// a chunk where the rows run down the source columns (see FrameTraversal).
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

}  // namespace cardimage
