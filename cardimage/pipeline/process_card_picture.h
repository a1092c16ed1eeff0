// The card image library's pipeline: the four analysis stages, then the
// rotate-and-crop stage, on one picture, between the preparation and the
// release of the process-wide analysis state.
#pragma once

#include "BitmapImage.h"
#include "rotatecrop/rotate_crop.h"

namespace cardimage {

// Prepares the analysis state for picture, sets the scan window to the
// whole picture, runs ScanSideEdges, ScanTopBottomEdges, SelectSides and
// EstimateCardGeometry in this order (the first that returns 0 ends the
// run with 0) and then RotateCropPicture with CardGeometry's skew angle,
// which may write the result into destination (rotate_crop.h). The
// analysis state is released whatever happened. Returns 1 on success with
// result filled (its pixels the caller's to free, also after a failure,
// unless they are destination's), else 0.
int ProcessCardPicture(const BitmapImage& picture, BitmapImage& result, int mode,
                       const unsigned char* fillColor, ResultDestination destination = kNoDestination);

}  // namespace cardimage
