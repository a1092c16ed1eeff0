// Third analysis stage: one segment list for each side of the card.
#pragma once

#include "BitmapImage.h"
#include "analysis/edge_lists.h"

namespace cardimage {

// Segments left out at every corner and at both ends of each scan list.
const int kCornerCut = 13;

// Decides whether the card lies straight (straightCard), builds the side
// lists leftTopSide, topRightSide, rightBottomSide and bottomLeftSide from
// the scan lists, trims where the card's bright area fades out and
// refines each side. Returns 1 when every step succeeded, else 0.
int SelectSides(const BitmapImage& picture);

// The straightness test of one scan list: fits a line to its mean points
// (false in *fitted when fewer than 2 segments) and passes when more than
// 60 % of the segments' mean points lie nearer than 36 pixels to it. With
// requireSteep the line must also lie within 10 degrees of vertical.
bool IsStraightScan(const SegmentList& scan, bool requireSteep, bool* fitted);

// Appends scan[from .. to) to side (nothing when from >= to). Returns 0
// when side cannot grow.
int AppendSegmentRange(SegmentList& side, const SegmentList& scan, int from, int to);

}  // namespace cardimage
