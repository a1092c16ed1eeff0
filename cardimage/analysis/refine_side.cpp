// Side refinement. A side list still holds segments from print, dust or
// the neighbouring side near a corner; the mean-point line of the side is
// robust against a few of them, and the distance filter repeated against
// it converges on the segments of the straight edge. The final filter
// runs over the whole list again, so a segment dropped early comes back
// when it lies near the final line.
#include "analysis/refine_side.h"

#include "analysis/side_line.h"

namespace cardimage {
namespace {

const int kSmallSide = 3;       // segments; such a side is kept whole
const int kInlierDistance = 8;  // pixels; a mean point nearer than this is kept

// |distance| of the segment's mean point from line below kInlierDistance;
// false in *ok when the distance cannot be taken.
bool IsNearLine(const EdgeSegment& segment, const SideLine& line, bool* ok) {
  int d = 0;
  if (!PointLineDistance(segment.meanX, segment.meanY, line, &d)) {
    *ok = false;
    return false;
  }
  return d < kInlierDistance && d > -kInlierDistance;
}

// Thins scratch to the segments near line; returns the number removed, or
// -1 when a distance cannot be taken.
int KeepNearSegments(SegmentList& list, const SideLine& line, bool markAccepted) {
  bool ok = true;
  int kept = 0;
  for (int i = 0; i < list.count; ++i) {
    if (IsNearLine(list.items[i], line, &ok)) {
      list.items[kept] = list.items[i];
      if (markAccepted) list.items[kept].accepted = 1;
      ++kept;
    }
    if (!ok) return -1;
  }
  int removed = list.count - kept;
  list.count = kept;
  return removed;
}

int RefineLargeSide(SegmentList& list, SegmentList& scratch) {
  for (int i = 0; i < list.count; ++i) {
    if (!AppendSegment(scratch, list.items[i])) return 0;
  }
  SideLine line{};
  while (scratch.count > kSmallSide) {
    if (!FitLineToSegmentMeans(line, scratch)) return 0;
    int removed = KeepNearSegments(scratch, line, false);
    if (removed < 0) return 0;
    scratch.pointTotal = SumPointCounts(scratch);
    if (removed == 0) break;
  }
  SideLine finalLine{};
  if (!FitLineToPoints(finalLine, scratch)) return 0;
  return KeepNearSegments(list, finalLine, true) < 0 ? 0 : 1;
}

}  // namespace

int RefineSide(SegmentList& list) {
  if (list.count <= kSmallSide) {
    list.pointTotal = SumPointCounts(list);
    for (int i = 0; i < list.count; ++i) list.items[i].accepted = 1;
    if (list.count > 0) {
      SideLine line{};
      if (!FitLineToPoints(line, list)) return 0;
    }
    return 1;
  }
  SegmentList scratch{};
  int result = RefineLargeSide(list, scratch);
  FreeSegmentList(scratch);
  return result;
}

}  // namespace cardimage
