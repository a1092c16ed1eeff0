// The run rule that both edge scans group their points by. Consecutive
// edge points of one side form a run of at most 6 points; a run also ends
// when the next point is more than 6 rows or 6 columns away from its last
// point (rows or columns without a point do not end it by themselves).
// Runs of 4 to 6 points become segments with truncated mean points;
// shorter runs are taken back off their point list.
#pragma once

#include <stdint.h>

#include "analysis/edge_lists.h"

namespace cardimage {

const int kMaxRunPoints = 6;       // a run closes after its sixth point
const int kMinSegmentPoints = 4;   // shorter runs are dropped
const int kMaxRunGap = 6;          // pixels; a farther point starts a new run
const int kFullSegmentPoints = 6;  // the extreme points are sought in full segments only

// A run being collected: its points are the last pointCount items of its
// side's PointList.
struct OpenRun {
  int pointCount;
  int64_t sumX;
  int64_t sumY;
};

// One side of a scan: where its points, segments and open run live.
struct EdgeTrack {
  PointList* points;
  SegmentList* segments;
  OpenRun run;
};

// Offers (x, y) to the track's run, closing the run first when the point
// does not continue it. Returns 0 when a list cannot grow.
int OfferEdgePoint(EdgeTrack& track, int x, int y);

// Closes the open run: a segment when it holds 4 points or more, else its
// points are removed. Returns 0 when the segment list cannot grow.
int CloseEdgeRun(EdgeTrack& track);

// Points each segment at its first point: segments follow one another in
// the point list. Done once the scan ends, as growing moves the points.
void FixPointReferences(const PointList& points, SegmentList& segments);

}  // namespace cardimage
