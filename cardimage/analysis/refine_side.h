// Refinement of one side list (the last step of the side selection).
#pragma once

#include "analysis/edge_lists.h"

namespace cardimage {

// Removes outlying segments from a side list. A list of 3 segments or
// fewer is kept whole. Otherwise a scratch copy is thinned repeatedly to
// the segments whose mean point lies within 8 pixels of the line through
// the copy's means, until a pass removes nothing or 3 segments or fewer
// remain; the line through the remaining points is the final line, and
// the list keeps (in order, marked accepted) the segments whose mean
// point lies within 8 pixels of it. Returns 0 when the scratch list
// cannot grow or no points are left for the final line.
int RefineSide(SegmentList& list);

}  // namespace cardimage
