// The checks, the result picture and the step tables that the plain and
// the fast forms of the rotate-and-crop methods share.
#include "rotatecrop/method_frame.h"

#include <stdlib.h>

#include "analysis/analysis_state.h"
#include "rotatecrop/result_picture.h"

namespace cardimage {

// Checks the outline in source coordinates, so both borders come off the copy's size first: a
// bordered width of 1316 leaves 1300 columns, and a span may end at column 1299 at most. The row
// range is tested before the loop because it bounds the indexing of rowSpans.
bool CardOutlineFits(const CardGeometry& geometry, const BitmapImage& bordered) {
  if (bordered.pixels == nullptr || bordered.rows == nullptr) return false;
  const int sourceWidth = bordered.width - 2 * kBorderWidth;
  const int sourceHeight = bordered.height - 2 * kBorderWidth;
  if (sourceWidth < 1 || sourceHeight < 1 || geometry.rowSpans == nullptr) return false;
  if (geometry.firstRow < 0 || geometry.firstRow > geometry.lastRow || geometry.lastRow >= sourceHeight) {
    return false;
  }
  if (geometry.centerX < -kMaxCenterOffset || geometry.centerX > kMaxCenterOffset ||
      geometry.centerY < -kMaxCenterOffset || geometry.centerY > kMaxCenterOffset) {
    return false;
  }
  for (int y = geometry.firstRow; y <= geometry.lastRow; ++y) {
    const RowSpan& span = geometry.rowSpans[y];
    if (span.left < 0 || span.right >= sourceWidth) return false;
  }
  return true;
}

// When this returns true with inPlace set, result holds only its size record; its pixels are set
// and filled by PlaceResultInDestination, which has to run before anything is written to them.
bool PrepareResult(const CardGeometry& geometry, const BitmapImage& bordered, int bitCount,
                   const unsigned char* fillColor, bool fillFirst, ResultDestination destination,
                   BitmapImage& result, bool& inPlace) {
  const int width = geometry.sideLength2;
  const int height = geometry.sideLength1;
  inPlace = false;
  if (width > kMaxResultSide || height > kMaxResultSide) return false;
  if (!CardOutlineFits(geometry, bordered)) return false;
  if (destination.pixels != nullptr) {
    if (!SetResultRecord(width, height, bitCount, result)) return false;
    // A destination that is too small is no failure: inPlace stays false and the picture is made
    // by MakeResultPicture instead.
    inPlace = result.imageSize <= destination.capacity;
  }
  return inPlace || MakeResultPicture(width, height, bitCount, fillColor, result, fillFirst);
}

void PlaceResultInDestination(ResultDestination destination, const unsigned char* fillColor, bool fillFirst,
                              BitmapImage& result) {
  result.pixels = destination.pixels;
  FillResultPixels(result, fillColor, fillFirst);
}

// Half the longer side plus 10 spare steps: 300 x 200 gives max(149, 99) + 10 = 159.
int StepCount(int width, int height) {
  const int halfW = (width - 1) >> 1;
  const int halfH = (height - 1) >> 1;
  return (halfW > halfH ? halfW : halfH) + 10;
}

// Both tables share one block, which the caller releases with a single free of the returned
// pointer; tables only points into it. Null means the allocation failed and tables is untouched.
double* MakeStepTables(int steps, double cosTheta, double sinTheta, StepTables& tables) {
  double* block = static_cast<double*>(malloc(sizeof(double) * 2 * (static_cast<size_t>(steps) + 1)));
  if (block == nullptr) {
    ++analysisState.allocationsRefused;
    return nullptr;
  }
  double* c = block;
  // Each table has steps + 1 entries, for indices 0 to steps: with 159 steps, s starts at element
  // 160.
  double* s = block + steps + 1;
  c[0] = 0.0;
  s[0] = 0.0;
  for (int k = 1; k <= steps; ++k) {
    // Running sums carry their rounding forward, so k * cosTheta could differ in the last bits.
    c[k] = c[k - 1] + cosTheta;
    s[k] = s[k - 1] + sinTheta;
  }
  tables = StepTables{c, s};
  return block;
}

}  // namespace cardimage
