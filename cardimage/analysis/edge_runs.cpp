/*
 * Groups offered points into runs while storing them directly in the point list. The open run is
 * therefore that list's tail, and nothing else may append to the list during a scan.
 */
#include "analysis/edge_runs.h"

namespace cardimage {
namespace {

int Distance(int a, int b) { return a > b ? a - b : b - a; }

}  // namespace

int CloseEdgeRun(EdgeTrack& track) {
  OpenRun& run = track.run;
  int result = 1;
  if (run.pointCount < kMinSegmentPoints) {
    track.points->count -= run.pointCount;
  } else {
    EdgeSegment segment{};
    segment.pointCount = run.pointCount;
    segment.meanX = static_cast<int>(run.sumX / run.pointCount);
    segment.meanY = static_cast<int>(run.sumY / run.pointCount);
    result = AppendSegment(*track.segments, segment);
  }
  run = OpenRun{};
  return result;
}

int OfferEdgePoint(EdgeTrack& track, int x, int y) {
  OpenRun& run = track.run;
  if (run.pointCount > 0) {
    const EdgePoint& last = track.points->items[track.points->count - 1];
    // After a point at row 20, row 26 in the same column continues the run, while row 27 closes
    // it.
    if (run.pointCount >= kMaxRunPoints || Distance(y, last.y) > kMaxRunGap ||
        Distance(x, last.x) > kMaxRunGap) {
      if (!CloseEdgeRun(track)) return 0;
    }
  }
  if (!AppendPoint(*track.points, x, y)) return 0;
  ++run.pointCount;
  run.sumX += x;
  run.sumY += y;
  return 1;
}

// Walks by pointCount alone, which works because CloseEdgeRun removed the points of dropped runs;
// the last run must be closed first.
void FixPointReferences(const PointList& points, SegmentList& segments) {
  EdgePoint* next = points.items;
  for (int i = 0; i < segments.count; ++i) {
    segments.items[i].points = next;
    next += segments.items[i].pointCount;
  }
}

}  // namespace cardimage
