// The analysis state: the card image library's one process-wide record,
// which its stages share while a picture is processed (the settings, the
// edge point and segment lists, the extreme points, the side lists, the
// side lines, the corners and CardGeometry) and which holds the switches
// that tests and benchmarks set. Keeping it in one record makes it easy to
// see, to reset and to inspect in tests. The library keeps no other
// mutable state: the caller's buffer and each call's work travel as
// arguments.
//
// What persists from one picture to the next: threshold, the switches, the
// extreme values, straightCard, the four side lines and the fields of
// CardGeometry other than the row spans keep their values until a stage
// (or a test) sets them.
#pragma once

#include "BitmapImage.h"
#include "analysis/card_geometry.h"
#include "analysis/edge_lists.h"
#include "analysis/side_line.h"

namespace cardimage {

// Threshold used when the stored one is 0 or less.
const int kDefaultThreshold = 160;

// Inclusive column and row limits within which the edge scanners look.
struct ScanWindow {
  int left;
  int right;
  int top;
  int bottom;
};

// The extreme edge points of the two scans and the indexes of the
// segments that hold them (in the scan's segment list).
struct EdgeExtremes {
  int leftmostX, leftmostY, leftmostFirst, leftmostLast;
  int rightmostX, rightmostY, rightmostFirst, rightmostLast;
  int topmostY, topmostFirst, topmostLast;
  int bottommostY, bottommostFirst, bottommostLast;
};

// The crossings of the four side lines, as the last geometry estimate
// found them: L leftmost, T topmost, R rightmost, B bottommost.
struct CardCorners {
  EdgePoint left;
  EdgePoint top;
  EdgePoint right;
  EdgePoint bottom;
};

// Switches for tests and benchmarks, kept from call to call.
struct LibrarySwitches {
  // CarvellEx keeps its snapshot file (pipeline/snapshot_file.h).
  bool snapshotFiles = true;
  // The compilation of the rotate-and-crop methods asked for, a
  // MethodVariant (rotatecrop/method_variants.h); -1: the best one built
  // that the machine runs.
  int methodVariant = -1;
};

// The stage at which the last picture's processing stopped.
enum class PipelineStage {
  kNone,  // it did not stop: the card was found and cropped
  kSideEdges,
  kTopBottomEdges,
  kSideSelection,
  kGeometry,
  kRotateCrop,
};

// Why the last Carvell or CarvellEx call failed (CarvellGetLastError): a
// CarvellError code and a line of English (pipeline/carvell_failure.h).
constexpr int kCarvellFailureTextBytes = 320;
struct CarvellFailure {
  int code;
  char text[kCarvellFailureTextBytes];
};

struct AnalysisState {
  CardGeometry geometry;

  // Settings: the brightness threshold (0 or less means 160; the first
  // stage stores 160 then) and the window the scanners search.
  int threshold;
  ScanWindow scanWindow;
  const BitmapImage* picture;  // the picture being analysed

  // Edge scans: points and segments of each scan direction.
  PointList leftPoints, rightPoints, topPoints, bottomPoints;
  SegmentList leftSegments, rightSegments, topSegments, bottomSegments;
  EdgeExtremes extremes;

  // Side selection: whether the card lies straight, and one segment list
  // for each side between two corners.
  int straightCard;
  SegmentList leftTopSide, topRightSide, rightBottomSide, bottomLeftSide;

  // Geometry: the side lines (they persist between pictures) and corners.
  SideLine leftTopLine, topRightLine, rightBottomLine, bottomLeftLine;
  CardCorners corners;

  LibrarySwitches switches;

  // What the last picture's processing came to: the stage it stopped at,
  // the allocations refused on the way (an out-of-memory failure, not a
  // missing card), and the last call's failure.
  PipelineStage stoppedAt;
  int allocationsRefused;
  CarvellFailure lastFailure;
};

// The process's single instance; zero (the switches at their defaults)
// when the library is loaded.
extern AnalysisState analysisState;

// Prepares the state for picture: empties the twelve lists and the row
// spans and records picture. A previous run's arrays that were not
// released are freed here, so nothing leaks. Nothing else is reset.
void ResetAnalysisState(const BitmapImage* picture);

// Frees the twelve lists' arrays and the row spans and empties them; the
// other values keep what the stages left.
void ReleaseAnalysisState();

// Frees the twelve lists' arrays and empties them, keeping the row spans
// and everything else: what the rotate-and-crop stage still reads.
void ReleaseEdgeLists();

}  // namespace cardimage
