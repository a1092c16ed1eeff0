// The parts of the fast frame that do not depend on the sampler: its work
// memory and the card's column limits in it, compiled once (with the
// library's own flags) for every variant.
#include "rotatecrop/simd/traversal_records.h"

#include <stdint.h>
#include <stdlib.h>

#include "analysis/analysis_state.h"

namespace cardimage {

bool AllocateTraversalWork(int runLength, const CardGeometry& geometry, size_t scratchBytes,
                           TraversalWork& work) {
  // Four runs of five arrays, the four limit arrays, then the scratch
  // space, each part a multiple of 64 bytes so that every array starts
  // aligned for vector loads.
  const uint64_t align = 64;
  const uint64_t runArrayBytes =
      (static_cast<uint64_t>(runLength) * sizeof(int32_t) + align - 1) / align * align;
  const uint64_t rows = static_cast<uint64_t>(geometry.lastRow - geometry.firstRow + 1);
  const uint64_t limitBytes = (rows * sizeof(int32_t) + align - 1) / align * align;
  const uint64_t bytes = 4 * 5 * runArrayBytes + 4 * limitBytes + scratchBytes + align;
  if (runLength < 1 || bytes > SIZE_MAX) return false;
  work.block = malloc(static_cast<size_t>(bytes));
  if (work.block == nullptr) {
    ++analysisState.allocationsRefused;  // Carvell then says out of memory, not "no card"
    return false;
  }
  uintptr_t next = (reinterpret_cast<uintptr_t>(work.block) + align - 1) / align * align;
  auto take = [&next](uint64_t size) {
    void* part = reinterpret_cast<void*>(next);
    next += static_cast<uintptr_t>(size);
    return part;
  };
  SourcePoints* runs[4] = {&work.a, &work.b, &work.c, &work.d};
  for (SourcePoints* run : runs) {
    run->x = static_cast<int32_t*>(take(runArrayBytes));
    run->phaseX = static_cast<int32_t*>(take(runArrayBytes));
    run->phaseY = static_cast<int32_t*>(take(runArrayBytes));
    run->onCard = static_cast<int32_t*>(take(runArrayBytes));
    run->offset = static_cast<int32_t*>(take(runArrayBytes));
  }
  work.spanLeft = static_cast<int32_t*>(take(limitBytes));
  work.spanRight = static_cast<int32_t*>(take(limitBytes));
  work.blockLeft = static_cast<int32_t*>(take(limitBytes));
  work.blockRight = static_cast<int32_t*>(take(limitBytes));
  work.scratch = take(scratchBytes);
  for (uint64_t k = 0; k < rows; ++k) {
    const RowSpan& span = geometry.rowSpans[geometry.firstRow + k];
    work.spanLeft[k] = span.left;
    work.spanRight[k] = span.right;
  }
  for (uint64_t k = 0; k < rows; ++k) {
    int32_t left = work.spanLeft[k];
    int32_t right = work.spanRight[k];
    for (uint64_t r = k + 1; r < k + kBlockRows && r < rows; ++r) {
      left = work.spanLeft[r] > left ? work.spanLeft[r] : left;
      right = work.spanRight[r] < right ? work.spanRight[r] : right;
    }
    work.blockLeft[k] = left;
    work.blockRight[k] = right;
  }
  return true;
}

void LaneLimits(const int32_t* rows, const int32_t* spanLeft, const int32_t* spanRight, int32_t* lefts,
                int32_t* rights) {
  for (int lane = 0; lane < kBlockPoints; ++lane) {
    lefts[lane] = spanLeft[rows[lane]];
    rights[lane] = spanRight[rows[lane]];
  }
}

void ReleaseTraversalWork(TraversalWork& work) {
  free(work.block);
  work = TraversalWork();
}

}  // namespace cardimage
