// Fade trimming of the side lists (part of the side selection).
#pragma once

#include "BitmapImage.h"
#include "analysis/edge_lists.h"

namespace cardimage {

// The four ways a side list is walked across the card's bright area.
enum FadeWalk {
  kWalkRowsUpward,       // leftTopSide: rows from the largest meanY up
  kWalkRowsDownward,     // rightBottomSide: rows from the smallest meanY down
  kWalkColumnsLeftward,  // bottomLeftSide: columns from the largest meanX left
  kWalkColumnsRightward  // topRightSide: columns from the smallest meanX right
};

// Walks across the side's extent one row (column) at a time and counts
// the pixels brighter than threshold (strictly) inside the range that the
// side's first and last segment span. The walk stops at the first row
// (column) whose count falls below a tenth of the largest count so far;
// the segments beyond it are removed, the rest keep their order. Every
// read stays inside the picture; 24 and 1-bit pixels are counted by gray
// level, 8-bit ones by their byte.
void TrimFadedSegments(const BitmapImage& picture, int threshold, FadeWalk walk, SegmentList& side);

}  // namespace cardimage
