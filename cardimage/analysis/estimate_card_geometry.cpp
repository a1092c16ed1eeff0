// Corner and skew estimation, the last of the four analysis stages.
//
// Each side list gets a line through its edge points. A side that yields
// no line is rebuilt parallel to the opposite side through a point of a
// neighbouring side. Opposite sides must be nearly parallel (3.5 degrees)
// and the sides at the leftmost corner nearly perpendicular (2 degrees);
// one disagreeing pair is repaired from the corner that is closer to a
// right angle, or set perpendicular to the other pair. Opposite sides
// then share their mean direction, each line is moved back through its
// own midpoint, and the crossings give the four corners. The card's
// centre, side lengths, skew and the column span of every card row follow
// from the corners; the rotate-and-crop stage reads them.
#include "analysis/estimate_card_geometry.h"

#include <limits.h>
#include <math.h>
#include <stdint.h>
#include <stdlib.h>

#include "analysis/analysis_state.h"

namespace cardimage {
namespace {

const double kParallelLimit = 3.5;       // degrees between opposite sides
const double kPerpendicularLimit = 2.0;  // degrees from a right angle at a corner
const double kNoAngle = 255.0;           // difference of a pair with an unfitted line

// Takes over another line's direction (slope, angle and kind), keeping
// its own midpoint.
void TakeDirection(SideLine& line, const SideLine& from) {
  line.slope = from.slope;
  line.angle = from.angle;
  line.kind = from.kind;
}

// Rebuilds a side whose fit failed: the opposite side's direction through
// the point of a neighbouring side at row midY.
int RebuildSide(SideLine& line, const SideLine& opposite, const SideLine& neighbour, int midY) {
  TakeDirection(line, opposite);
  line.midY = midY;
  return LineColumnAtRow(neighbour, midY, &line.midX);
}

int FitAndReplace(AnalysisState& s, int height) {
  const EdgeExtremes& e = s.extremes;
  bool straight = s.straightCard == 1;
  if (e.leftmostY < e.rightmostY) {
    bool leftTop = FitLineToPoints(s.leftTopLine, s.leftTopSide) != 0;
    bool rightBottom = FitLineToPoints(s.rightBottomLine, s.rightBottomSide) != 0;
    if (!FitLineToPoints(s.bottomLeftLine, s.bottomLeftSide)) return 0;
    if (!FitLineToPoints(s.topRightLine, s.topRightSide)) return 0;
    if (!leftTop &&
        !RebuildSide(s.leftTopLine, s.rightBottomLine, s.bottomLeftLine, straight ? 0 : e.leftmostY)) {
      return 0;
    }
    if (!rightBottom && !RebuildSide(s.rightBottomLine, s.leftTopLine, s.topRightLine,
                                     straight ? height - 1 : e.rightmostY)) {
      return 0;
    }
    return 1;
  }
  if (!FitLineToPoints(s.leftTopLine, s.leftTopSide)) return 0;
  if (!FitLineToPoints(s.rightBottomLine, s.rightBottomSide)) return 0;
  bool bottomLeft = FitLineToPoints(s.bottomLeftLine, s.bottomLeftSide) != 0;
  bool topRight = FitLineToPoints(s.topRightLine, s.topRightSide) != 0;
  if (!bottomLeft &&
      !RebuildSide(s.bottomLeftLine, s.topRightLine, s.leftTopLine, straight ? height - 1 : e.leftmostY)) {
    return 0;
  }
  if (!topRight &&
      !RebuildSide(s.topRightLine, s.bottomLeftLine, s.rightBottomLine, straight ? 0 : e.rightmostY)) {
    return 0;
  }
  return 1;
}

// Sets a and b perpendicular to reference.
void SetPerpendicular(SideLine& a, SideLine& b, const SideLine& reference) {
  if (reference.kind == kLineHorizontal) {
    a.kind = b.kind = kLineVertical;
    a.angle = b.angle = 90.0;
  } else if (reference.kind == kLineVertical) {
    a.kind = b.kind = kLineHorizontal;
    a.angle = b.angle = 0.0;
  } else {
    double slope = -1.0 / reference.slope;
    double angle = atan(slope) * kDegreesPerRadian;
    a.kind = b.kind = kLineSloped;
    a.slope = b.slope = slope;
    a.angle = b.angle = angle;
  }
}

// Repairs the pair (first, second) that is not parallel: the corner
// nearer to a right angle (eFirst belongs to first's corner) lends its
// line's direction to the partner, else both turn perpendicular to the
// other pair's reference line.
void RepairPair(SideLine& first, SideLine& second, double eFirst, double eSecond, const SideLine& reference) {
  if (eFirst < eSecond && eFirst < kPerpendicularLimit) {
    TakeDirection(second, first);
  } else if (eSecond < eFirst && eSecond < kPerpendicularLimit) {
    TakeDirection(first, second);
  } else {
    SetPerpendicular(first, second, reference);
  }
}

double PairDifference(const SideLine& a, const SideLine& b) {
  if (a.kind == kLineUnfitted || b.kind == kLineUnfitted) return kNoAngle;
  return AngleDifference(a.angle, b.angle);
}

}  // namespace

int CheckParallelSides(AnalysisState& s) {
  double diffA = PairDifference(s.leftTopLine, s.rightBottomLine);
  double diffB = PairDifference(s.bottomLeftLine, s.topRightLine);
  double eL = fabs(90.0 - fabs(s.leftTopLine.angle - s.bottomLeftLine.angle));
  double eR = fabs(90.0 - fabs(s.rightBottomLine.angle - s.topRightLine.angle));
  bool parallelA = diffA <= kParallelLimit;
  bool parallelB = diffB <= kParallelLimit;
  if (parallelA && parallelB) return eL < kPerpendicularLimit ? 1 : 0;
  if (!parallelA && !parallelB) return 0;
  if (!parallelA) {
    RepairPair(s.leftTopLine, s.rightBottomLine, eL, eR, s.bottomLeftLine);
  } else {
    RepairPair(s.bottomLeftLine, s.topRightLine, eL, eR, s.leftTopLine);
  }
  return 1;
}

namespace {

void ShareMeanDirection(SideLine& a, SideLine& b) {
  double mean = AngleMean(a.angle, b.angle);
  a.angle = b.angle = mean;
  if (mean == 0.0) {
    a.kind = b.kind = kLineHorizontal;
  } else if (mean == 90.0) {
    a.kind = b.kind = kLineVertical;
  } else {
    a.kind = b.kind = kLineSloped;
    a.slope = b.slope = tan(mean * kRadiansPerDegree);
  }
}

// |P - Q| rounded; false when the squared length exceeds INT_MAX.
bool SideLength(const EdgePoint& p, const EdgePoint& q, int* length) {
  int64_t dx = static_cast<int64_t>(p.x) - q.x;
  int64_t dy = static_cast<int64_t>(p.y) - q.y;
  uint64_t squared = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
  if (squared > static_cast<uint64_t>(INT_MAX)) return false;
  *length = static_cast<int>(sqrt(static_cast<double>(static_cast<int>(squared))) + 0.5);
  return true;
}

int ClampInt(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// Column of the card's edge on line at row y; corner is the column to use
// for a horizontal line.
int SpanColumn(const SideLine& line, int y, int corner) {
  switch (line.kind) {
    case kLineSloped:
      return SaturatingTruncate((y - line.intercept) / line.slope + 0.5);
    case kLineVertical:
      return SaturatingTruncate(line.intercept + 0.5);
    default:
      return corner;
  }
}

int FillRowSpans(AnalysisState& s, const BitmapImage& picture) {
  CardGeometry& g = s.geometry;
  const CardCorners& c = s.corners;
  int first = c.top.y;
  if (c.left.y < first) first = c.left.y;
  if (c.right.y < first) first = c.right.y;
  int last = c.bottom.y;
  if (c.left.y > last) last = c.left.y;
  if (c.right.y > last) last = c.right.y;
  g.firstRow = ClampInt(first, 0, picture.height - 1);
  g.lastRow = ClampInt(last, 0, picture.height - 1);

  free(g.rowSpans);  // a table a previous run did not release
  g.rowSpanCapacity = 0;
  g.rowSpanCount = 0;
  size_t entries = static_cast<size_t>(g.lastRow) + 1;
  g.rowSpans = static_cast<RowSpan*>(calloc(entries, sizeof(RowSpan)));
  if (g.rowSpans == nullptr) {
    ++analysisState.allocationsRefused;
    return 0;
  }
  g.rowSpanCapacity = g.lastRow + 1;
  for (int y = g.firstRow; y <= g.lastRow; ++y) {
    const SideLine& leftLine = y < c.left.y ? s.leftTopLine : s.bottomLeftLine;
    const SideLine& rightLine = y < c.right.y ? s.topRightLine : s.rightBottomLine;
    RowSpan& span = g.rowSpans[y];
    span.left = ClampInt(SpanColumn(leftLine, y, c.left.x), 0, picture.width - 1);
    span.right = ClampInt(SpanColumn(rightLine, y, c.right.x), 0, picture.width - 1);
    ++g.rowSpanCount;
  }
  return 1;
}

}  // namespace

int LineColumnAtRow(const SideLine& line, int y, int* x) {
  if (line.kind == kLineVertical) {
    *x = line.midX;
    return 1;
  }
  if (line.kind == kLineSloped) {
    *x = SaturatingTruncate((y - line.intercept) / line.slope);
    return 1;
  }
  return 0;
}

double SkewFromSideAngle(double m) {
  if (m <= -45.0) return (270.0 - m) * kRadiansPerDegree;
  if (m <= 0.0) return -m * kRadiansPerDegree;
  if (m <= 45.0) return (360.0 - m) * kRadiansPerDegree;
  return (90.0 - m) * kRadiansPerDegree;
}

int EstimateCardGeometry(const BitmapImage& picture) {
  AnalysisState& s = analysisState;
  if (picture.width <= 0 || picture.height <= 0) return 0;  // no rows to span
  SegmentList* sides[] = {&s.leftTopSide, &s.topRightSide, &s.rightBottomSide, &s.bottomLeftSide};
  for (SegmentList* side : sides) side->pointTotal = SumPointCounts(*side);

  if (!FitAndReplace(s, picture.height)) return 0;
  if (!CheckParallelSides(s)) return 0;
  ShareMeanDirection(s.leftTopLine, s.rightBottomLine);
  ShareMeanDirection(s.bottomLeftLine, s.topRightLine);
  ReanchorLine(s.leftTopLine);
  ReanchorLine(s.bottomLeftLine);
  ReanchorLine(s.topRightLine);
  ReanchorLine(s.rightBottomLine);

  CardCorners& c = s.corners;
  if (!IntersectLines(s.leftTopLine, s.topRightLine, &c.top.x, &c.top.y) ||
      !IntersectLines(s.leftTopLine, s.bottomLeftLine, &c.left.x, &c.left.y) ||
      !IntersectLines(s.topRightLine, s.rightBottomLine, &c.right.x, &c.right.y) ||
      !IntersectLines(s.bottomLeftLine, s.rightBottomLine, &c.bottom.x, &c.bottom.y)) {
    return 0;
  }

  CardGeometry& g = s.geometry;
  g.centerX = static_cast<int>((static_cast<int64_t>(c.left.x) + c.right.x + 1) >> 1);
  g.centerY = static_cast<int>((static_cast<int64_t>(c.top.y) + c.bottom.y + 1) >> 1);
  int toBottom = 0;
  int toTop = 0;
  if (!SideLength(c.left, c.bottom, &toBottom) || !SideLength(c.left, c.top, &toTop)) return 0;
  bool bottomLeftSteeper = fabs(s.bottomLeftLine.angle) > fabs(s.leftTopLine.angle);
  g.sideLength1 = bottomLeftSteeper ? toBottom : toTop;
  g.sideLength2 = bottomLeftSteeper ? toTop : toBottom;
  g.skewAngle = SkewFromSideAngle(bottomLeftSteeper ? s.bottomLeftLine.angle : s.leftTopLine.angle);
  return FillRowSpans(s, picture);
}

}  // namespace cardimage
