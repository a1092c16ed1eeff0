// SideLine: a straight line fitted to one side of the card, and the line
// operations the analysis builds the card's outline with.
//
// The fits are not least squares: each splits its input into a first and
// a second half, takes the mean point of each half (integer means), and
// lays the line through the two means. Directions are in degrees,
// converted from radians with kDegreesPerRadian (180 / 3.1415926); the
// callers' results depend on these exact numbers.
#pragma once

#include "analysis/edge_lists.h"

namespace cardimage {

enum SideLineKind {
  kLineHorizontal = 1,
  kLineVertical = 2,
  kLineSloped = 3,
  kLineUnfitted = 4,  // a fit failed; the other fields are not its work
};

struct SideLine {
  double intercept;  // sloped: y at x = 0; vertical: its x; horizontal: its y
  double slope;      // dy / dx of a sloped line; unused by the other kinds
  double angle;      // degrees; 0.0 horizontal, 90.0 vertical
  int kind;          // SideLineKind
  int midX;          // midpoint between the two half means of the last fit
  int midY;
};

const double kDegreesPerRadian = 57.295780490442965;    // 180 / 3.1415926
const double kRadiansPerDegree = 0.017453292222222222;  // 3.1415926 / 180

// Line through the segments' mean points. The first half is items
// 0 .. h-1 and the second the h items from h-1 on (item h-1 counts in
// both; the last item, or two, are not used), h = count / 2. Directions
// within 0.5 degrees of an axis snap to it; a sloped result's angle is
// never negative. Returns 0 with line untouched for fewer than 2 segments.
int FitLineToSegmentMeans(SideLine& line, const SegmentList& list);

// Line through all edge points of the list's segments, in list order: the
// first pointTotal / 2 points and the next as many. The angle is signed
// and never snapped. Sets kind Unfitted first; returns 0, the rest of the
// line untouched, when pointTotal is below 2. The caller fills pointTotal.
int FitLineToPoints(SideLine& line, const SegmentList& list);

// Signed distance of (x, y) from line, truncated toward zero, into *out.
// Returns 0 for an Unfitted line.
int PointLineDistance(int x, int y, const SideLine& line, int* out);

// Moves the line through (midX, midY), keeping its direction (chosen by
// angle, not kind). Returns 1.
int ReanchorLine(SideLine& line);

// Crossing of a and b, each coordinate rounded (value + 0.5, truncated).
// Returns 0 when the lines have no single crossing (parallel, an Unfitted
// line) or it lies beyond +-2^30.
int IntersectLines(const SideLine& a, const SideLine& b, int* x, int* y);

// Difference of two directions in degrees; two nearly vertical lines
// leaning opposite ways (88 and -88) differ by 4.
double AngleDifference(double a, double b);

// Mean of two directions in degrees; for nearly vertical directions on
// both sides of 90 the mean lies on the side of the one farther from
// vertical (89 and -87 give -88).
double AngleMean(double a, double b);

// Conversion of a double to int truncating toward zero, saturated to the
// int range (NaN gives 0), for values the pictures do not bound.
int SaturatingTruncate(double value);

}  // namespace cardimage
