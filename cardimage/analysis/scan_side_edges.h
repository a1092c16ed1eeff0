// First analysis stage: the left and right edge points of every row.
#pragma once

#include "BitmapImage.h"

namespace cardimage {

// Finds in each row of the scan window the first pixel from the left and
// from the right whose gray level reaches the threshold (a threshold of 0
// or less is replaced by 160 first), groups them into runs and segments,
// and finds the leftmost and rightmost points of full segments. Fills
// leftPoints, rightPoints, leftSegments, rightSegments and the leftmost
// and rightmost extremes of analysisState. Returns 1 when the rightmost
// point lies right of the leftmost, else 0 (also for an unsupported depth
// or a list that cannot grow).
int ScanSideEdges(const BitmapImage& picture);

}  // namespace cardimage
