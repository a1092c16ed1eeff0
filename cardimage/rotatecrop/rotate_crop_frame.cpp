// The parts of the rotate-and-crop frame that do not depend on the
// sampler: the check of the card outline and the work arrays.
#include "rotatecrop/rotate_crop_frame.h"

#include <stdint.h>
#include <stdlib.h>

namespace cardimage {

// Guards the traversal and manages its work memory. CardOutlineFits must pass before sampling,
// because later reads rely on the outline and do not test the picture's edges again. The work
// arrays share one block, so a single free releases them.
bool CardOutlineFits(const CardGeometry& geometry, const BitmapImage& bordered) {
  if (bordered.pixels == nullptr || bordered.rows == nullptr) return false;
  // The border is taken off both sides because the spans use source coordinates: a bordered width
  // of 116 leaves columns 0 to 99.
  const int sourceWidth = bordered.width - 2 * kBorderWidth;
  const int sourceHeight = bordered.height - 2 * kBorderWidth;
  if (sourceWidth < 1 || sourceHeight < 1 || geometry.rowSpans == nullptr) return false;
  if (geometry.firstRow < 0 || geometry.firstRow > geometry.lastRow ||
      geometry.lastRow >= sourceHeight) {
    return false;
  }
  // With sides up to 1 << 28, an offset stays below about 1.9e8; added to a centre of at most 1 <<
  // 29, the sum is under 7.3e8 and fits an int.
  if (geometry.centerX < -kMaxCenterOffset || geometry.centerX > kMaxCenterOffset ||
      geometry.centerY < -kMaxCenterOffset || geometry.centerY > kMaxCenterOffset) {
    return false;
  }
  for (int y = geometry.firstRow; y <= geometry.lastRow; ++y) {
    const RowSpan& span = geometry.rowSpans[y];
    // A span with left above right can pass; it simply holds no pixel.
    if (span.left < 0 || span.right >= sourceWidth) return false;
  }
  return true;
}

bool AllocateTraversalWork(int entries, TraversalWork& work) {
  // Four offset arrays and four runs of five arrays each.
  const uint64_t bytesPerEntry = 4 * sizeof(double) + 4 * 5 * sizeof(int32_t);
  // Each entry takes 32 + 80 = 112 bytes, so 256 entries need 28672. The 64-bit product lets the
  // next test catch sizes beyond a 32-bit size_t.
  const uint64_t bytes = bytesPerEntry * static_cast<uint64_t>(entries);
  if (entries < 1 || bytes > SIZE_MAX) return false;
  const size_t count = static_cast<size_t>(entries);
  work.block = malloc(static_cast<size_t>(bytes));
  if (work.block == nullptr) return false;
  double* offsets = static_cast<double*>(work.block);
  work.uA = offsets;
  work.vA = offsets + count;
  work.uC = offsets + 2 * count;
  work.vC = offsets + 3 * count;
  // The doubles come first because they need the stricter alignment, which malloc gives the start
  // of the block.
  int32_t* next = reinterpret_cast<int32_t*>(offsets + 4 * count);
  SourcePoints* runs[4] = {&work.a, &work.b, &work.c, &work.d};
  for (SourcePoints* run : runs) {
    run->x = next;
    run->y = next + count;
    run->phaseX = next + 2 * count;
    run->phaseY = next + 3 * count;
    run->onCard = next + 4 * count;
    next += 5 * count;
  }
  return true;
}

void ReleaseTraversalWork(TraversalWork& work) {
  free(work.block);
  // Clearing the record drops the pointers into the freed block and makes a second release
  // harmless, since free accepts null.
  work = TraversalWork();
}

}  // namespace cardimage
