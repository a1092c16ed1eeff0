// Second analysis stage: the top and bottom edge points of every column.
#pragma once

#include "BitmapImage.h"

namespace cardimage {

// For every column from the rightmost to the leftmost edge point of the
// first stage, finds the first pixel from the top and from the bottom of
// the scan window that reaches the threshold, groups the points into runs
// and segments (columns right to left), and finds the topmost and
// bottommost points of full segments. Returns 1 when the topmost lies
// above the bottommost, else 0 (also for an unsupported depth or a list
// that cannot grow).
int ScanTopBottomEdges(const BitmapImage& picture);

}  // namespace cardimage
