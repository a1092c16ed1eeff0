// Fourth analysis stage: the card's side lines, corners and CardGeometry.
#pragma once

#include "BitmapImage.h"
#include "analysis/analysis_state.h"
#include "analysis/side_line.h"

namespace cardimage {

// Fits the four side lines to the side lists, replaces a side whose fit
// failed by the opposite side's direction, checks and repairs parallel
// and perpendicular sides, averages opposite directions, and intersects
// the lines into the corners (analysisState.corners). From them it fills
// analysisState.geometry: centre, side lengths, skew angle, first and
// last row and the row spans (allocated with malloc, freed by
// ReleaseAnalysisState). Returns 1 on success, else 0.
int EstimateCardGeometry(const BitmapImage& picture);

// The parallel check and repair of the fitted side lines (a step of the
// stage): opposite sides within 3.5 degrees and the sides at the leftmost
// corner within 2 degrees of perpendicular pass; one disagreeing pair takes
// the direction of its line at the corner nearer to a right angle (when
// within 2 degrees), else turns perpendicular to the other pair. Returns 0
// when both pairs disagree or the corner is not square.
int CheckParallelSides(AnalysisState& s);

// The skew angle in radians of a card whose side at the leftmost corner
// that lies nearer to vertical has direction m degrees: in [0, 45) or
// [315, 360) degrees, 0 for a vertical side.
double SkewFromSideAngle(double m);

// Column of line at row y for rebuilding a failed side: the midX of a
// vertical line, (y - intercept) / slope truncated for a sloped one.
// Returns 0 for a horizontal (or unfitted) line.
int LineColumnAtRow(const SideLine& line, int y, int* x);

}  // namespace cardimage
