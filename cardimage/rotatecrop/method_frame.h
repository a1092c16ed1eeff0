// What every form of a rotate-and-crop method does around its traversal:
// the checks that keep every source point inside the border copy and
// every coordinate inside the int range, the result picture (a buffer of
// its own, or the caller's destination once nothing can fail any more),
// and the step tables from which the traversal takes its products.
#pragma once

#include <stdint.h>

#include "BitmapImage.h"
#include "analysis/card_geometry.h"
#include "rotatecrop/rotate_crop.h"

namespace cardimage {

// Largest side of a result and largest centre coordinate that keep every
// source coordinate of the traversal well inside the int range.
const int kMaxResultSide = 1 << 28;    // pixels
const int kMaxCenterOffset = 1 << 29;  // pixels

// True when the card outline in geometry lies inside the source picture
// of bordered, so that no sample a traversal takes leaves the border copy.
bool CardOutlineFits(const CardGeometry& geometry, const BitmapImage& bordered);

// Checks the output size (sideLength2 x sideLength1 of geometry) and the
// outline, and sets result's record for bitCount. Unless the result fits
// destination (then inPlace), allocates and fills its buffer as
// MakeResultPicture does (fillFirst: every pixel; else the row padding
// only, for a traversal that writes every pixel itself). False on any
// failure, destination untouched.
bool PrepareResult(const CardGeometry& geometry, const BitmapImage& bordered, int bitCount,
                   const unsigned char* fillColor, bool fillFirst, ResultDestination destination,
                   BitmapImage& result, bool& inPlace);

// For a result that PrepareResult found to fit: points it at destination
// and fills it there as PrepareResult would have filled its own buffer.
void PlaceResultInDestination(ResultDestination destination, const unsigned char* fillColor, bool fillFirst,
                              BitmapImage& result);

// The step tables of one method call, k = 0 .. steps: c[k] = c[k - 1] +
// cos theta and s[k] = s[k - 1] + sin theta from c[0] = s[0] = 0, the
// products k cos theta and k sin theta as repeated addition rounds them.
struct StepTables {
  const double* c;
  const double* s;
};

// The steps a traversal of a width x height result reads: its half sides
// and a margin for the fast forms' blocks of eight.
int StepCount(int width, int height);

// Makes the step tables in one malloc block, which the caller frees
// (null when the allocation fails).
double* MakeStepTables(int steps, double cosTheta, double sinTheta, StepTables& tables);

}  // namespace cardimage
