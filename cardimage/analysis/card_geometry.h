// CardGeometry: the card's outline as the analysis found it, read by the
// rotate-and-crop stage. Coordinates are those of the scanned picture
// (x = column, y = row, row 0 first).
#pragma once

namespace cardimage {

// Inclusive leftmost and rightmost card column of one row.
struct RowSpan {
  int left;
  int right;
};

struct CardGeometry {
  int centerX;
  int centerY;
  int sideLength1;   // pixels; the side at the leftmost corner nearer to vertical
  int sideLength2;   // pixels; the other side at that corner
  double skewAngle;  // radians, in [0, pi/4) or [7 pi/4, 2 pi)
  int firstRow;      // first and last card row, clamped into the picture
  int lastRow;
  RowSpan* rowSpans;    // lastRow + 1 entries, indexed by row; firstRow..lastRow filled
  int rowSpanCount;     // entries filled
  int rowSpanCapacity;  // entries allocated
};

}  // namespace cardimage
