/*
 * Empties the shared record's arrays at two depths: the edge lists alone, or those lists and the
 * row spans too. Each freed pointer is nulled and its counts zeroed, so a release can be repeated
 * without freeing an array twice.
 */
#include "analysis/analysis_state.h"

#include <stdlib.h>

namespace cardimage {

AnalysisState analysisState{};

namespace {

void FreeEdgeLists(AnalysisState& s) {
  PointList* points[] = {&s.leftPoints, &s.rightPoints, &s.topPoints, &s.bottomPoints};
  for (PointList* list : points) FreePointList(*list);
  SegmentList* segments[] = {&s.leftSegments, &s.rightSegments, &s.topSegments,     &s.bottomSegments,
                             &s.leftTopSide,  &s.topRightSide,  &s.rightBottomSide, &s.bottomLeftSide};
  for (SegmentList* list : segments) FreeSegmentList(*list);
}

void ReleaseLists(AnalysisState& s) {
  FreeEdgeLists(s);
  CardGeometry& g = s.geometry;
  free(g.rowSpans);
  g.rowSpans = nullptr;
  g.rowSpanCount = 0;
  g.rowSpanCapacity = 0;
  // A range of 0 to 0 still names row 0; the null table and zero count mark it empty.
  g.firstRow = 0;
  g.lastRow = 0;
}

}  // namespace

void ResetAnalysisState(const BitmapImage* picture) {
  ReleaseLists(analysisState);
  analysisState.picture = picture;
}

void ReleaseAnalysisState() {
  ReleaseLists(analysisState);
  analysisState.picture = nullptr;  // the picture belongs to the caller
}

void ReleaseEdgeLists() { FreeEdgeLists(analysisState); }

}  // namespace cardimage
