// Quick scans for the fuzz targets: what a SyntheticScanRecipe describes
// (the card turned on the noisy background, its texture, its photo block
// and text lines, its edges antialiased), drawn a row at a time from the
// spans where the row crosses the card and its print, so that a picture
// costs a run little beside what the target does with it. The bytes are
// not those of synthscan::MakeSyntheticScan, which samples every pixel
// for exact coverage; the targets need cards the analysis finds, with
// every kind of edge, not the truth to measure it against (the scan's
// truth is left empty).
#pragma once

#include "synthetic_scan.h"

namespace fuzzing {

synthscan::SyntheticScan DrawQuickScan(const synthscan::SyntheticScanRecipe& recipe);

}  // namespace fuzzing
