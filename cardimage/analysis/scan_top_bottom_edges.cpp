// Top and bottom edge scanning, the second of the four analysis stages.
//
// It does for the columns what the side scan did for the rows, but only
// between the rightmost and the leftmost edge point found there, column
// by column from right to left. So the top list runs from the card's
// rightmost corner over its topmost corner to its leftmost corner, and
// the bottom list likewise over the bottommost corner; the side selection
// cuts the lists at the topmost and bottommost segments found here.
#include "analysis/scan_top_bottom_edges.h"

#include "analysis/analysis_state.h"
#include "analysis/bright_search.h"
#include "analysis/edge_runs.h"
#include "analysis/gray_level.h"
#include "analysis/scan_window.h"

namespace cardimage {
namespace {

// Every column's first bright pixel from the top and from the bottom,
// column by column from the right: sixteen columns searched at once
// (bright_search.h), the last few one by one.
template <class Sampler>
int ScanColumns(const BitmapImage& picture, const ScanWindow& w, int fromX, int toX, int threshold,
                Sampler gray, EdgeTrack& top, EdgeTrack& bottom) {
  unsigned char* const* rows = picture.rows;
  int x = fromX;
  for (; x - (kBrightColumns - 1) >= toX; x -= kBrightColumns) {
    const int x0 = x - (kBrightColumns - 1);
    int first[kBrightColumns], last[kBrightColumns];
    BrightInColumns(rows, x0, w.top, w.bottom, threshold, gray, first, last);
    for (int k = kBrightColumns - 1; k >= 0; --k) {
      if (first[k] >= 0 && !OfferEdgePoint(top, x0 + k, first[k])) return 0;
      if (last[k] >= 0 && !OfferEdgePoint(bottom, x0 + k, last[k])) return 0;
    }
  }
  for (; x >= toX; --x) {
    for (int y = w.top; y <= w.bottom; ++y) {
      if (gray(rows[y], x) >= threshold) {
        if (!OfferEdgePoint(top, x, y)) return 0;
        break;
      }
    }
    for (int y = w.bottom; y >= w.top; --y) {
      if (gray(rows[y], x) >= threshold) {
        if (!OfferEdgePoint(bottom, x, y)) return 0;
        break;
      }
    }
  }
  return 1;
}

void FindTopmost(const SegmentList& segments, int height, EdgeExtremes& e) {
  e.topmostY = height;
  e.topmostFirst = 0;
  e.topmostLast = 0;
  for (int i = 0; i < segments.count; ++i) {
    const EdgeSegment& s = segments.items[i];
    if (s.countAtAppend < kFullSegmentPoints) continue;
    for (int k = 0; k < s.pointCount; ++k) {
      int y = s.points[k].y;
      if (y < e.topmostY) {
        e.topmostY = y;
        e.topmostFirst = i;
        e.topmostLast = i;
      } else if (y == e.topmostY) {
        e.topmostLast = i;
      }
    }
  }
}

void FindBottommost(const SegmentList& segments, EdgeExtremes& e) {
  e.bottommostY = 0;
  e.bottommostFirst = 0;
  e.bottommostLast = 0;
  for (int i = 0; i < segments.count; ++i) {
    const EdgeSegment& s = segments.items[i];
    if (s.countAtAppend < kFullSegmentPoints) continue;
    for (int k = 0; k < s.pointCount; ++k) {
      int y = s.points[k].y;
      if (y > e.bottommostY) {
        e.bottommostY = y;
        e.bottommostFirst = i;
        e.bottommostLast = i;
      } else if (y == e.bottommostY) {
        e.bottommostLast = i;
      }
    }
  }
}

}  // namespace

int ScanTopBottomEdges(const BitmapImage& picture) {
  AnalysisState& s = analysisState;
  if (!IsReadablePicture(picture)) return 0;

  EdgeTrack top = {&s.topPoints, &s.topSegments, OpenRun{}};
  EdgeTrack bottom = {&s.bottomPoints, &s.bottomSegments, OpenRun{}};
  ScanWindow window = ClipScanWindow(s.scanWindow, picture);
  // The columns between the side extremes, never outside the window.
  int fromX = s.extremes.rightmostX < window.right ? s.extremes.rightmostX : window.right;
  int toX = s.extremes.leftmostX > window.left ? s.extremes.leftmostX : window.left;
  int threshold = s.threshold;
  int scanned = WithGraySampler(picture.bitCount, 0, [&](auto gray) {
    return ScanColumns(picture, window, fromX, toX, threshold, gray, top, bottom);
  });
  if (!scanned || !CloseEdgeRun(top) || !CloseEdgeRun(bottom)) return 0;

  FixPointReferences(s.topPoints, s.topSegments);
  FixPointReferences(s.bottomPoints, s.bottomSegments);
  FindTopmost(s.topSegments, picture.height, s.extremes);
  FindBottommost(s.bottomSegments, s.extremes);
  return s.extremes.topmostY < s.extremes.bottommostY ? 1 : 0;
}

}  // namespace cardimage
