// Side selection, the third of the four analysis stages.
//
// A card lying straight shows one side in each scan list; a turned card
// shows two, which meet at the extreme point of that scan. The stage
// first tests whether the card lies straight (most mean points near one
// line in the scans across the card's shorter extent, or near-vertical
// side scans when the card touches the picture's first or last row), then
// takes each side from the scan list that runs along it, leaving out 13
// segments at every corner and list end, where the scans turn round the
// corner. Each side list is then trimmed where the card's bright area
// fades out across it and cleared of outlying segments.
#include "analysis/select_sides.h"

#include "analysis/analysis_state.h"
#include "analysis/fade_trimming.h"
#include "analysis/refine_side.h"
#include "analysis/side_line.h"

namespace cardimage {
namespace {

const int kStraightDistance = 36;   // pixels; mean points nearer count as on the line
const double kStraightShare = 0.6;  // more than this share must be on the line
const double kSteepDegrees = 80.0;  // a side scan's line must be steeper than this

// Tests a and, only when it passed, b.
bool BothStraight(const SegmentList& a, const SegmentList& b, bool requireSteep, bool* fitted) {
  if (!IsStraightScan(a, requireSteep, fitted)) return false;
  return IsStraightScan(b, requireSteep, fitted);
}

// Returns 0 when a tested scan list holds fewer than 2 segments.
int DecideStraightness(const BitmapImage& picture, AnalysisState& s) {
  const EdgeExtremes& e = s.extremes;
  s.straightCard = 0;
  bool fitted = true;
  bool straight;
  if (e.topmostY > 0 && e.bottommostY < picture.height - 1) {
    // The scans across the card's shorter extent see its long sides.
    if (e.rightmostX - e.leftmostX > e.bottommostY - e.topmostY) {
      straight = BothStraight(s.topSegments, s.bottomSegments, false, &fitted);
    } else {
      straight = BothStraight(s.leftSegments, s.rightSegments, false, &fitted);
    }
  } else {
    straight = BothStraight(s.leftSegments, s.rightSegments, true, &fitted);
  }
  if (!fitted) return 0;
  s.straightCard = straight ? 1 : 0;
  return 1;
}

int BuildSideLists(AnalysisState& s) {
  const EdgeExtremes& e = s.extremes;
  const int cut = kCornerCut;
  int nTop = s.topSegments.count;
  int nLeft = s.leftSegments.count;
  int nBottom = s.bottomSegments.count;
  int nRight = s.rightSegments.count;
  if (s.straightCard) {
    return AppendSegmentRange(s.leftTopSide, s.topSegments, cut, nTop - cut) &&
           AppendSegmentRange(s.bottomLeftSide, s.leftSegments, cut, nLeft - cut) &&
           AppendSegmentRange(s.rightBottomSide, s.bottomSegments, cut, nBottom - cut) &&
           AppendSegmentRange(s.topRightSide, s.rightSegments, cut, nRight - cut);
  }
  if (e.bottommostY - e.leftmostY > e.leftmostY - e.topmostY) {
    // The leftmost corner lies nearer to the topmost corner's row.
    return AppendSegmentRange(s.leftTopSide, s.topSegments, e.topmostLast + cut, nTop - cut) &&
           AppendSegmentRange(s.bottomLeftSide, s.leftSegments, e.leftmostLast + cut, nLeft - cut) &&
           AppendSegmentRange(s.rightBottomSide, s.bottomSegments, cut, e.bottommostFirst - cut) &&
           AppendSegmentRange(s.topRightSide, s.rightSegments, cut, e.rightmostFirst - cut);
  }
  return AppendSegmentRange(s.leftTopSide, s.leftSegments, cut, e.leftmostFirst - cut) &&
         AppendSegmentRange(s.bottomLeftSide, s.bottomSegments, e.bottommostLast + cut, nBottom - cut) &&
         AppendSegmentRange(s.rightBottomSide, s.rightSegments, e.rightmostLast + cut, nRight - cut) &&
         AppendSegmentRange(s.topRightSide, s.topSegments, cut, e.topmostFirst - cut);
}

}  // namespace

bool IsStraightScan(const SegmentList& scan, bool requireSteep, bool* fitted) {
  SideLine line{};
  if (!FitLineToSegmentMeans(line, scan)) {
    *fitted = false;
    return false;
  }
  if (requireSteep && !(line.angle > kSteepDegrees)) return false;
  int near = 0;
  for (int i = 0; i < scan.count; ++i) {
    int d = 0;
    PointLineDistance(scan.items[i].meanX, scan.items[i].meanY, line, &d);
    if (d < kStraightDistance && d > -kStraightDistance) ++near;
  }
  return near > kStraightShare * scan.count;
}

int AppendSegmentRange(SegmentList& side, const SegmentList& scan, int from, int to) {
  if (from < 0) from = 0;
  if (to > scan.count) to = scan.count;
  for (int i = from; i < to; ++i) {
    if (!AppendSegment(side, scan.items[i])) return 0;
  }
  return 1;
}

int SelectSides(const BitmapImage& picture) {
  AnalysisState& s = analysisState;
  if (!DecideStraightness(picture, s)) return 0;
  if (!BuildSideLists(s)) return 0;

  if (picture.rows != nullptr) {
    TrimFadedSegments(picture, s.threshold, kWalkRowsUpward, s.leftTopSide);
    TrimFadedSegments(picture, s.threshold, kWalkRowsDownward, s.rightBottomSide);
    TrimFadedSegments(picture, s.threshold, kWalkColumnsLeftward, s.bottomLeftSide);
    TrimFadedSegments(picture, s.threshold, kWalkColumnsRightward, s.topRightSide);
  }

  return RefineSide(s.leftTopSide) && RefineSide(s.bottomLeftSide) && RefineSide(s.rightBottomSide) &&
                 RefineSide(s.topRightSide)
             ? 1
             : 0;
}

}  // namespace cardimage
