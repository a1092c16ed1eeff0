// The line operations. Every step follows one fixed order of double
// operations; the integer half means truncate (all coordinates are
// non-negative), and the conversions to int truncate toward zero.
#include "analysis/side_line.h"

#include <limits.h>
#include <math.h>
#include <stdint.h>

namespace cardimage {
namespace {

const double kSnapDegrees = 0.5;             // a mean fit this close to an axis snaps to it
const double kCrossingLimit = 1073741824.0;  // 2^30 pixels: crossings beyond are none
const double kNearlyVerticalDegrees = 45.0;

struct HalfMeans {
  int mx1, my1, mx2, my2;
};

// Classifies and fills line from the two half means (the part both fits
// share): the midpoint, and the axis cases of a zero dx or dy.
bool FillAxisLine(SideLine& line, const HalfMeans& m) {
  // The sum is widened to 64 bits because two large int means could overflow when added.
  line.midX = static_cast<int>((static_cast<int64_t>(m.mx1) + m.mx2) >> 1);
  line.midY = static_cast<int>((static_cast<int64_t>(m.my1) + m.my2) >> 1);
  // The vertical case is tested first, so two coinciding half means give a vertical line. After
  // both tests dx and dy are nonzero, so the callers can divide by dx and a sloped line starts
  // with a real slope.
  if (m.mx2 - m.mx1 == 0) {
    line.kind = kLineVertical;
    line.intercept = m.mx1;
    line.angle = 90.0;
    return true;
  }
  if (m.my2 - m.my1 == 0) {
    line.kind = kLineHorizontal;
    line.intercept = m.my1;
    line.angle = 0.0;
    return true;
  }
  return false;
}

// Walks the list's points in order, segment by segment.
struct PointCursor {
  // segment and inSegment name the next point to read, so a cursor passed on to another call
  // carries on where the last one stopped.
  const SegmentList* list;
  int segment;
  int inSegment;
};

// Segments without points are stepped over. At the end of the list the cursor stays there, and
// further calls keep returning false.
bool NextPoint(PointCursor& cursor, EdgePoint* point) {
  const SegmentList& list = *cursor.list;
  while (cursor.segment < list.count) {
    const EdgeSegment& s = list.items[cursor.segment];
    if (s.points != nullptr && cursor.inSegment < s.pointCount) {
      *point = s.points[cursor.inSegment++];
      return true;
    }
    ++cursor.segment;
    cursor.inSegment = 0;
  }
  return false;
}

// Sums of the next `count` points' coordinates; false if the list runs out.
bool SumPoints(PointCursor& cursor, int count, int64_t* sumX, int64_t* sumY) {
  *sumX = 0;
  *sumY = 0;
  EdgePoint p;
  for (int i = 0; i < count; ++i) {
    if (!NextPoint(cursor, &p)) return false;
    *sumX += p.x;
    *sumY += p.y;
  }
  return true;
}

// The caller checks the range first, since casting a double that no int can hold is undefined.
int RoundedCoordinate(double value) { return static_cast<int>(value + 0.5); }

}  // namespace

// NaN is the one value unequal to itself; it is tested first because both range comparisons are
// false for it and it would reach the cast.
int SaturatingTruncate(double value) {
  if (!(value == value)) return 0;
  if (value >= 2147483647.0) return INT_MAX;
  if (value <= -2147483648.0) return INT_MIN;
  return static_cast<int>(value);
}

int FitLineToSegmentMeans(SideLine& line, const SegmentList& list) {
  int n = list.count;
  if (n < 2) return 0;
  int h = n / 2;
  int64_t sx1 = 0, sy1 = 0, sx2 = 0, sy2 = 0;
  for (int i = 0; i < h; ++i) {
    sx1 += list.items[i].meanX;
    sy1 += list.items[i].meanY;
  }
  // With 6 segments h is 3: the first half is items 0 to 2, the second items 2 to 4, and item 5 is
  // left out.
  for (int i = h - 1; i < 2 * h - 1; ++i) {
    sx2 += list.items[i].meanX;
    sy2 += list.items[i].meanY;
  }
  HalfMeans m;
  m.mx1 = static_cast<int>(sx1 / h);
  m.my1 = static_cast<int>(sy1 / h);
  m.mx2 = static_cast<int>(sx2 / h);
  m.my2 = static_cast<int>(sy2 / h);
  if (FillAxisLine(line, m)) return 1;

  line.slope = static_cast<double>(m.my2 - m.my1) / static_cast<double>(m.mx2 - m.mx1);
  double degrees = atan(fabs(line.slope)) * kDegreesPerRadian;
  // Half means (100, 200) and (900, 204) give slope 0.005, about 0.29 degrees, so the line becomes
  // horizontal at y = 202. The slope field keeps 0.005, so kind must be consulted before slope is
  // used.
  if (degrees <= kSnapDegrees) {
    line.kind = kLineHorizontal;
    line.intercept = line.midY;
    line.angle = 0.0;
  } else if (degrees >= 90.0 - kSnapDegrees) {
    line.kind = kLineVertical;
    line.intercept = line.midX;
    line.angle = 90.0;
  } else {
    line.kind = kLineSloped;
    // The line passes exactly through the first half mean, whereas FitLineToPoints uses the
    // truncated midpoint; equal half means can therefore give slightly different intercepts.
    line.intercept = m.my1 - m.mx1 * line.slope;
    line.angle = degrees;
  }
  return 1;
}

// Setting kind before anything can fail lets PointLineDistance and IntersectLines refuse the line
// after a failed fit.
int FitLineToPoints(SideLine& line, const SegmentList& list) {
  line.kind = kLineUnfitted;
  // Never more points than the segments hold, whatever pointTotal says.
  int t = list.pointTotal;
  int held = SumPointCounts(list);
  if (t > held) t = held;
  if (t < 2) return 0;
  int h = t / 2;
  // Both calls share one cursor, and || runs them left to right, so the second half starts right
  // after the first. With 7 points h is 3 and the last point is not used.
  PointCursor cursor = {&list, 0, 0};
  int64_t sx1, sy1, sx2, sy2;
  if (!SumPoints(cursor, h, &sx1, &sy1) || !SumPoints(cursor, h, &sx2, &sy2)) return 0;
  HalfMeans m;
  m.mx1 = static_cast<int>(sx1 / h);
  m.my1 = static_cast<int>(sy1 / h);
  m.mx2 = static_cast<int>(sx2 / h);
  m.my2 = static_cast<int>(sy2 / h);
  if (FillAxisLine(line, m)) return 1;

  line.kind = kLineSloped;
  line.slope = static_cast<double>(m.my2 - m.my1) / static_cast<double>(m.mx2 - m.mx1);
  line.angle = atan(line.slope) * kDegreesPerRadian;
  line.intercept = line.midY - line.midX * line.slope;
  return 1;
}

// The sign depends on kind: positive means left of a vertical line, but larger y than a horizontal
// or sloped one. For slope 0.75 and intercept 10, point (40, 65) gives (65 - 10 - 30) / 1.25 = 20.
// On return 0, *out is not written.
int PointLineDistance(int x, int y, const SideLine& line, int* out) {
  double d;
  switch (line.kind) {
    case kLineVertical:
      d = line.intercept - x;
      break;
    case kLineHorizontal:
      d = y - line.intercept;
      break;
    case kLineSloped:
      d = (y - line.intercept - x * line.slope) / sqrt(line.slope * line.slope + 1.0);
      break;
    default:
      return 0;
  }
  *out = SaturatingTruncate(d);
  return 1;
}

// The exact comparisons work because the fits store the constants 0.0 and 90.0 for axis lines. For
// other angles only slope gives the direction, so code that changes angle must keep slope in step.
int ReanchorLine(SideLine& line) {
  if (line.angle == 0.0) {
    line.intercept = line.midY;
  } else if (line.angle == 90.0) {
    line.intercept = line.midX;
  } else {
    line.intercept = line.midY - line.midX * line.slope;
  }
  return 1;
}

int IntersectLines(const SideLine& a, const SideLine& b, int* x, int* y) {
  double cx, cy;
  if (a.kind == kLineVertical && b.kind == kLineHorizontal) {
    cx = a.intercept;
    cy = b.intercept;
  } else if (a.kind == kLineVertical && b.kind == kLineSloped) {
    cx = a.intercept;
    cy = b.slope * a.intercept + b.intercept;
  } else if (a.kind == kLineHorizontal && b.kind == kLineVertical) {
    cx = b.intercept;
    cy = a.intercept;
  } else if (a.kind == kLineHorizontal && b.kind == kLineSloped) {
    // Should a slope of zero get here, the quotient is infinite or NaN and the limit test below
    // rejects it.
    cx = (a.intercept - b.intercept) / b.slope;
    cy = a.intercept;
  } else if (a.kind == kLineSloped && b.kind == kLineVertical) {
    cx = b.intercept;
    cy = a.slope * b.intercept + a.intercept;
  } else if (a.kind == kLineSloped && b.kind == kLineHorizontal) {
    cx = (b.intercept - a.intercept) / a.slope;
    cy = b.intercept;
  } else if (a.kind == kLineSloped && b.kind == kLineSloped && a.slope != b.slope) {
    // For y = 0.5x + 10 and y = -2x + 260 this gives cx = -250 / -2.5 = 100 and cy = 60.
    cx = (a.intercept - b.intercept) / (b.slope - a.slope);
    cy = cx * b.slope + b.intercept;
  } else {
    return 0;
  }
  // Also false for NaN: a crossing that no int can hold is no crossing.
  if (!(fabs(cx) <= kCrossingLimit) || !(fabs(cy) <= kCrossingLimit)) return 0;
  *x = RoundedCoordinate(cx);
  *y = RoundedCoordinate(cy);
  return 1;
}

// Below 45 degrees the plain difference holds: 10 and -10 differ by 20. An angle of 0 or 90 counts
// as positive.
double AngleDifference(double a, double b) {
  bool oppositeSigns = (a < 0.0) != (b < 0.0);
  if (oppositeSigns && fabs(a) >= kNearlyVerticalDegrees && fabs(b) >= kNearlyVerticalDegrees) {
    return 180.0 - fabs(a - b);
  }
  return fabs(a - b);
}

double AngleMean(double a, double b) {
  bool sameSigns = (a < 0.0) == (b < 0.0);
  if (sameSigns || fabs(a) < kNearlyVerticalDegrees || fabs(b) < kNearlyVerticalDegrees) {
    return (a + b) / 2.0;
  }
  // e is the mean tilt away from vertical. The <= here and the < in the other branch make equal
  // tilts come out negative in either argument order: 88 and -88 give -88, and so do -88 and 88.
  if (a > 0.0) {
    double e = ((90.0 - a) + (b + 90.0)) / 2.0;
    return (90.0 - a) <= (b + 90.0) ? e - 90.0 : 90.0 - e;
  }
  double e = ((a + 90.0) + (90.0 - b)) / 2.0;
  return (a + 90.0) < (90.0 - b) ? 90.0 - e : e - 90.0;
}

}  // namespace cardimage
