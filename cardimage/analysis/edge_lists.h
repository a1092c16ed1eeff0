// Edge points, segments and the growable lists that hold them. The edge
// scanners put every edge point they keep into a PointList and summarise
// each short run of points as an EdgeSegment in a SegmentList; the later
// stages copy segments into side lists and fit lines through them.
#pragma once

namespace cardimage {

struct EdgePoint {
  int x;  // column
  int y;  // row number, row 0 first
};

struct PointList {
  int count;
  int capacity;
  EdgePoint* items;  // malloc'ed; owned by the list
};

// One run of 4 to 6 consecutive edge points of one side.
struct EdgeSegment {
  int pointCount;
  int countAtAppend;  // pointCount as appended; the extreme-point search reads it
  int accepted;       // 1 once the side refinement kept the segment
  int meanX;          // mean of the run's points, truncated
  int meanY;
  EdgePoint* points;  // the run's first point in its PointList
};

struct SegmentList {
  int count;
  int capacity;
  int pointTotal;      // sum of the segments' pointCount, where a stage needs it
  EdgeSegment* items;  // malloc'ed; owned by the list
};

// Items a list grows by when it is full.
const int kListGrowth = 1000;

// Appends (x, y) to list. Returns 0 when the array cannot grow (the list
// keeps its items), else 1.
int AppendPoint(PointList& list, int x, int y);

// Appends a copy of segment with countAtAppend = pointCount and accepted
// = 0. Returns 0 when the array cannot grow, else 1.
int AppendSegment(SegmentList& list, const EdgeSegment& segment);

// Sum of the pointCount of the list's segments.
int SumPointCounts(const SegmentList& list);

// Frees the item array and empties the list.
void FreePointList(PointList& list);
void FreeSegmentList(SegmentList& list);

}  // namespace cardimage
