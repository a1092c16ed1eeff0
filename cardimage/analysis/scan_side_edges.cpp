// Side edge scanning, the first of the four analysis stages.
//
// The card is brighter than the scanner's background, so in every row its
// left edge is the first pixel from the left that reaches the threshold,
// and its right edge the first such pixel from the right. The points of
// each side are grouped into short runs (edge_runs.h); the leftmost and
// rightmost points of full runs are the corners a turned card shows at
// its sides, and bound the columns that the second stage scans.
#include "analysis/scan_side_edges.h"

#include "analysis/analysis_state.h"
#include "analysis/bright_search.h"
#include "analysis/edge_runs.h"
#include "analysis/gray_level.h"
#include "analysis/prefetch_rows.h"
#include "analysis/scan_window.h"

namespace cardimage {
namespace {

// Each row's searches start a new stretch of memory, short enough that the
// processor's prefetching has hardly begun when the edge is found: the
// scan asks for the bytes that the row kRowPrefetchAhead rows on will
// read if its edges lie where this row's do (up to kRowPrefetchBytes a
// side, a little past the edge).
const int kRowPrefetchAhead = 4;
const int kRowPrefetchBytes = 1024;
const int kRowPrefetchReach = 16;  // pixels past the edge

void PrefetchSearch(const BitmapImage& picture, const unsigned char* row, int from, int to) {
  const int first = PixelByte(picture.bitCount, from);
  int last = PixelByte(picture.bitCount, to);
  if (last - first > kRowPrefetchBytes) last = first + kRowPrefetchBytes;
  PrefetchBytes(row, first, last);
}

// Every row's first bright pixel from the left and from the right, as the
// bright search finds them (bright_search.h).
template <class Sampler>
int ScanRows(const BitmapImage& picture, const ScanWindow& w, int threshold, Sampler gray, EdgeTrack& left,
             EdgeTrack& right) {
  for (int y = w.top; y <= w.bottom; ++y) {
    const unsigned char* row = picture.rows[y];
    const int first = FirstBrightFromLeft(row, w.left, w.right, threshold, gray);
    if (first >= 0 && !OfferEdgePoint(left, first, y)) return 0;
    const int last = FirstBrightFromRight(row, w.left, w.right, threshold, gray);
    if (last >= 0 && !OfferEdgePoint(right, last, y)) return 0;
    if (first >= 0 && y + kRowPrefetchAhead <= w.bottom) {
      const unsigned char* ahead = picture.rows[y + kRowPrefetchAhead];
      const int leftEnd = first + kRowPrefetchReach < w.right ? first + kRowPrefetchReach : w.right;
      const int rightStart = last - kRowPrefetchReach > w.left ? last - kRowPrefetchReach : w.left;
      PrefetchSearch(picture, ahead, w.left, leftEnd);
      PrefetchSearch(picture, ahead, rightStart, w.right);
    }
  }
  return 1;
}

void FindLeftmost(const SegmentList& segments, int width, EdgeExtremes& e) {
  e.leftmostX = width;
  e.leftmostFirst = 0;
  for (int i = 0; i < segments.count; ++i) {
    const EdgeSegment& s = segments.items[i];
    if (s.countAtAppend < kFullSegmentPoints) continue;
    for (int k = 0; k < s.pointCount; ++k) {
      const EdgePoint& p = s.points[k];
      if (p.x < e.leftmostX) {
        e.leftmostX = p.x;
        e.leftmostY = p.y;
        e.leftmostFirst = i;
        e.leftmostLast = i;
      } else if (p.x == e.leftmostX) {
        e.leftmostLast = i;
      }
    }
  }
}

// Ties go to the last point, unlike the left side.
void FindRightmost(const SegmentList& segments, EdgeExtremes& e) {
  e.rightmostX = 0;
  e.rightmostFirst = 0;
  for (int i = 0; i < segments.count; ++i) {
    const EdgeSegment& s = segments.items[i];
    if (s.countAtAppend < kFullSegmentPoints) continue;
    for (int k = 0; k < s.pointCount; ++k) {
      const EdgePoint& p = s.points[k];
      if (p.x >= e.rightmostX) {
        e.rightmostX = p.x;
        e.rightmostY = p.y;
        e.rightmostFirst = i;
        e.rightmostLast = i;
      }
    }
  }
}

}  // namespace

int ScanSideEdges(const BitmapImage& picture) {
  AnalysisState& s = analysisState;
  if (s.threshold <= 0) s.threshold = kDefaultThreshold;
  if (!IsReadablePicture(picture)) return 0;

  EdgeTrack left = {&s.leftPoints, &s.leftSegments, OpenRun{}};
  EdgeTrack right = {&s.rightPoints, &s.rightSegments, OpenRun{}};
  ScanWindow window = ClipScanWindow(s.scanWindow, picture);
  int threshold = s.threshold;
  int scanned = WithGraySampler(picture.bitCount, 0, [&](auto gray) {
    return ScanRows(picture, window, threshold, gray, left, right);
  });
  if (!scanned || !CloseEdgeRun(left) || !CloseEdgeRun(right)) return 0;

  FixPointReferences(s.leftPoints, s.leftSegments);
  FixPointReferences(s.rightPoints, s.rightSegments);
  FindLeftmost(s.leftSegments, picture.width, s.extremes);
  FindRightmost(s.rightSegments, s.extremes);
  return s.extremes.rightmostX > s.extremes.leftmostX ? 1 : 0;
}

}  // namespace cardimage
