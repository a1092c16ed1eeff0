// Corner and skew estimation: the upright card worked through all of
// CardGeometry, the skew table, the parallel check and its repairs, the
// rebuilding of sides that yield no line, and corners outside the picture.
#include <math.h>

#include "analysis/estimate_card_geometry.h"
#include "analysis_fixture.h"

namespace cardimage_test {
namespace {

using namespace cardimage;

// The tests below compare doubles with EXPECT_EQ, that is exactly, so the expected values must use
// this shortened pi. A more precise constant would change the last digits and fail comparisons
// such as 3 * k.
const double k = 0.017453292222222222;  // 3.1415926 / 180

class CardGeometryTest : public AnalysisTest {};

// An inclusive rectangle gives every expected number here: the centre is ((50 + 650) / 2, (100 +
// 400) / 2) = (350, 250), and the side lengths are coordinate differences, 400 - 100 = 300 and 650
// - 50 = 600, not pixel counts.
TEST_F(CardGeometryTest, UprightCardInEveryDepth) {
  // Edges on rows 100 and 400 and columns 50 and 650.
  for (int bits : {8, 24, 1}) {
    TestPicture picture(700, 500, bits);
    picture.Fill(0, 0, 699, 499, 30);
    picture.Fill(50, 100, 650, 400, 200);
    ASSERT_EQ(RunStages(picture.image), 4) << bits;
    // A reference, not a copy, so the checks after ReleaseAnalysisState see what the release
    // changed.
    const AnalysisState& s = analysisState;
    EXPECT_EQ(s.straightCard, 1);
    EXPECT_EQ(s.leftTopLine.kind, kLineHorizontal);
    EXPECT_EQ(s.bottomLeftLine.kind, kLineVertical);
    EXPECT_EQ(s.rightBottomLine.kind, kLineHorizontal);
    EXPECT_EQ(s.topRightLine.kind, kLineVertical);
    const CardCorners& c = s.corners;
    // The corner names fit a turned card. On an upright one left is the upper left corner, and
    // top, right and bottom follow clockwise on the screen.
    EXPECT_EQ(c.left.x, 50);
    EXPECT_EQ(c.left.y, 100);
    EXPECT_EQ(c.top.x, 650);
    EXPECT_EQ(c.top.y, 100);
    EXPECT_EQ(c.right.x, 650);
    EXPECT_EQ(c.right.y, 400);
    EXPECT_EQ(c.bottom.x, 50);
    EXPECT_EQ(c.bottom.y, 400);
    const CardGeometry& g = s.geometry;
    EXPECT_EQ(g.centerX, 350);
    EXPECT_EQ(g.centerY, 250);
    EXPECT_EQ(g.sideLength1, 300);
    EXPECT_EQ(g.sideLength2, 600);
    EXPECT_EQ(g.skewAngle, 0.0);
    EXPECT_EQ(g.firstRow, 100);
    EXPECT_EQ(g.lastRow, 400);
    // Both end rows count: 400 - 100 + 1 = 301.
    EXPECT_EQ(g.rowSpanCount, 301);
    // The spans are indexed by picture row, not by distance from firstRow, so the array must reach
    // index 400 and holds 401 entries. The loop below therefore reads rowSpans[y] with y starting
    // at 100.
    EXPECT_EQ(g.rowSpanCapacity, 401);
    int wrongSpans = 0;
    for (int y = 100; y <= 400; ++y) {
      wrongSpans += g.rowSpans[y].left != 50 || g.rowSpans[y].right != 650;
    }
    EXPECT_EQ(wrongSpans, 0);
    ReleaseAnalysisState();
    EXPECT_EQ(s.geometry.rowSpans, nullptr);
    EXPECT_EQ(s.geometry.sideLength1, 300);  // kept for the next picture
  }
}

// The expected skews form four bands of m: above 45 it is 90 - m (87 gives 3), from 0 to 45 it is
// 360 - m (3 gives 357, and 0 stays 0), between -45 and 0 it is -m (-3 gives 3), and from -45 down
// it is 270 - m (-87 gives 357).
TEST(SkewAngleTest, FromTheSteeperSideAtTheLeftmostCorner) {
  struct Case {
    double m;
    double skew;
  };
  // A fitted line of slope 1 gets this angle rather than 45, because the shortened pi makes the
  // conversion slightly too large. It lands on the other side of the band limit: about 44.9999992
  // degrees of skew instead of 315.
  const double fitted45 = atan(1.0) * kDegreesPerRadian;  // 45.0000008
  const Case cases[] = {
      {90.0, 0.0},
      {87.0, 3 * k},
      {-87.0, 357 * k},
      {-45.0, 315 * k},
      {45.0, 315 * k},
      {0.0, 0.0},
      {fitted45, (90.0 - fitted45) * k},  // just beyond 45: the first band
      {-fitted45, (270.0 + fitted45) * k},
      {-3.0, 3 * k},
      {3.0, 357 * k},
  };
  for (const Case& c : cases) EXPECT_EQ(SkewFromSideAngle(c.m), c.skew) << c.m;
  EXPECT_LT(SkewFromSideAngle(fitted45), 45 * k);
}

// Builds a side that has a direction but no real position. The midpoint (7, 9) is a marker, so a
// repair that moved a line instead of only turning it would show.
SideLine Direction(int kind, double angle, double slope = 0.0) {
  SideLine line{};
  line.kind = kind;
  line.angle = angle;
  line.slope = slope;
  line.midX = 7;
  line.midY = 9;
  return line;
}

// The cases hold two kinds of limit. Opposite sides 3.5 degrees apart pass and 3.6 need a repair.
// A repair compares corner L (leftTop with bottomLeft) and corner R (rightBottom with topRight) by
// their distance from 90 degrees: with sides at 0, 90, 3.6 and 89, L is 0 off and R 4.6 off, so
// rightBottom takes leftTop's angle 0.
TEST_F(CardGeometryTest, ParallelCheckPassesRepairsOrFails) {
  // The perpendicular has slope -1 / t85, an angle of about -5 degrees. The expected angles are
  // built from this same slope so that the exact comparison can hold.
  const double t85 = tan(85.0 * k);
  struct Case {
    const char* what;
    SideLine leftTop, rightBottom, bottomLeft, topRight;
    int result;
    // Angles expected after the check. Cases with result 0 carry zeros as filler, which the loop
    // skips.
    double leftTopAngle, rightBottomAngle, bottomLeftAngle, topRightAngle;
  };
  const Case cases[] = {
      {"3.5 apart is parallel", Direction(kLineHorizontal, 0.0), Direction(kLineSloped, 3.5, tan(3.5 * k)),
       Direction(kLineVertical, 90.0), Direction(kLineVertical, 90.0), 1, 0.0, 3.5, 90.0, 90.0},
      {"square corner L lends its side", Direction(kLineHorizontal, 0.0),
       Direction(kLineSloped, 3.6, tan(3.6 * k)), Direction(kLineVertical, 90.0),
       Direction(kLineSloped, 89.0, tan(89.0 * k)), 1, 0.0, 0.0, 90.0, 89.0},
      {"square corner R lends its side", Direction(kLineSloped, 3.6, tan(3.6 * k)),
       Direction(kLineHorizontal, 0.0), Direction(kLineVertical, 90.0), Direction(kLineVertical, 90.0), 1,
       0.0, 0.0, 90.0, 90.0},
      {"neither corner square: perpendicular to bottomLeft", Direction(kLineSloped, 3.6, tan(3.6 * k)),
       Direction(kLineSloped, -6.6, tan(-6.6 * k)), Direction(kLineSloped, 85.0, t85),
       Direction(kLineSloped, 86.0, tan(86.0 * k)), 1, atan(-1.0 / t85) * kDegreesPerRadian,
       atan(-1.0 / t85) * kDegreesPerRadian, 85.0, 86.0},
      {"equally square corners (both 1.5 off): perpendicular", Direction(kLineSloped, -6.5, tan(-6.5 * k)),
       Direction(kLineSloped, -2.5, tan(-2.5 * k)), Direction(kLineSloped, 85.0, t85),
       Direction(kLineSloped, 86.0, tan(86.0 * k)), 1, atan(-1.0 / t85) * kDegreesPerRadian,
       atan(-1.0 / t85) * kDegreesPerRadian, 85.0, 86.0},
      {"the other pair repaired from corner L", Direction(kLineHorizontal, 0.0),
       Direction(kLineHorizontal, 0.0), Direction(kLineVertical, 90.0), Direction(kLineSloped, 85.0, t85), 1,
       0.0, 0.0, 90.0, 90.0},
      {"both pairs apart", Direction(kLineHorizontal, 0.0), Direction(kLineSloped, 5.0, 0.1),
       Direction(kLineVertical, 90.0), Direction(kLineSloped, 80.0, 5.7), 0, 0, 0, 0, 0},
      {"parallel but L not square", Direction(kLineSloped, 3.0, tan(3.0 * k)),
       Direction(kLineSloped, 3.0, tan(3.0 * k)), Direction(kLineVertical, 90.0),
       Direction(kLineVertical, 90.0), 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The check rewrites directions inside the state, so each case sets all four sides again and
    // inherits nothing from the repair before it.
    analysisState.leftTopLine = c.leftTop;
    analysisState.rightBottomLine = c.rightBottom;
    analysisState.bottomLeftLine = c.bottomLeft;
    analysisState.topRightLine = c.topRight;
    ASSERT_EQ(CheckParallelSides(analysisState), c.result) << c.what;
    if (c.result == 0) continue;
    EXPECT_EQ(analysisState.leftTopLine.angle, c.leftTopAngle) << c.what;
    EXPECT_EQ(analysisState.rightBottomLine.angle, c.rightBottomAngle) << c.what;
    EXPECT_EQ(analysisState.bottomLeftLine.angle, c.bottomLeftAngle) << c.what;
    EXPECT_EQ(analysisState.topRightLine.angle, c.topRightAngle) << c.what;
    EXPECT_EQ(analysisState.rightBottomLine.midX, 7) << c.what;  // midpoints stay
  }
  // The perpendicular of a horizontal line is vertical, and a line that
  // takes a direction takes its kind.
  analysisState.leftTopLine = Direction(kLineSloped, 10.0, 0.17);
  analysisState.rightBottomLine = Direction(kLineSloped, 20.0, 0.36);
  // The other pair is 10 degrees apart and far from square to this one, so both its lines turn.
  // The usual -1 / slope would divide by zero for a horizontal line, which is why the result must
  // be the vertical kind with angle 90.
  analysisState.bottomLeftLine = Direction(kLineHorizontal, 0.0);
  analysisState.topRightLine = Direction(kLineHorizontal, 0.0);
  ASSERT_EQ(CheckParallelSides(analysisState), 1);
  EXPECT_EQ(analysisState.leftTopLine.kind, kLineVertical);
  EXPECT_EQ(analysisState.rightBottomLine.angle, 90.0);
}

// Side lists put into the state by hand, from points along lines.
class SideFitTest : public AnalysisTest {
 protected:
  // Install relies on this order when it hands the lists to the state. A fixture left unfilled
  // stands for a side without segments.
  SegmentFixture sides[4];  // leftTop, topRight, rightBottom, bottomLeft

  // Segments of 6 points along the line from (x0, y0) to (x1, y1), rounded.
  static void AddEdge(SegmentFixture& f, double x0, double y0, double x1, double y1, int count, int width,
                      int height) {
    std::vector<EdgePoint> pts;
    for (int i = 0; i < count; ++i) {
      // Runs from 0 to 1 so that both end points are included; a count of 1 would otherwise divide
      // zero by zero.
      double t = count > 1 ? static_cast<double>(i) / (count - 1) : 0.0;
      int x = static_cast<int>(x0 + (x1 - x0) * t + 0.5);
      int y = static_cast<int>(y0 + (y1 - y0) * t + 0.5);
      // Tests the unrounded position, because the cast truncates towards zero: -0.7 + 0.5 = -0.2
      // would become 0 and put a point from outside onto column 0.
      if (x0 + (x1 - x0) * t < 0.0 || y0 + (y1 - y0) * t < 0.0) continue;
      if (x >= width || y >= height) continue;
      pts.push_back({x, y});
    }
    // Drops the points that do not fill a segment of six: 50 points leave 48, in 8 segments.
    pts.resize(pts.size() / 6 * 6);
    f.AddPoints(pts, std::vector<int>(pts.size() / 6, 6));
  }

  void Install() {
    CopyIntoStateList(analysisState.leftTopSide, sides[0].List());
    CopyIntoStateList(analysisState.topRightSide, sides[1].List());
    CopyIntoStateList(analysisState.rightBottomSide, sides[2].List());
    CopyIntoStateList(analysisState.bottomLeftSide, sides[3].List());
  }
};

TEST_F(SideFitTest, AnEmptyLeftTopSideIsRebuiltParallelToRightBottom) {
  // Left and right edges vertical at 50 and 650, bottom edge sloping 1 in
  // 50; the top side has no segments. A straight card puts the rebuilt
  // top through row 0, a turned one through the leftmost corner's row.
  for (int straight : {0, 1}) {
    TestPicture picture(700, 500, 8);
    Prepare(picture.image);
    AddEdge(sides[1], 650, 150, 650, 350, 180, 700, 500);
    AddEdge(sides[2], 600, 410, 100, 400, 480, 700, 500);
    AddEdge(sides[3], 50, 150, 50, 350, 180, 700, 500);
    Install();
    analysisState.straightCard = straight;
    analysisState.extremes.leftmostY = 120;
    analysisState.extremes.rightmostY = 380;
    ASSERT_EQ(EstimateCardGeometry(picture.image), 1) << straight;
    const SideLine& top = analysisState.leftTopLine;
    const SideLine& bottom = analysisState.rightBottomLine;
    EXPECT_EQ(top.midY, straight ? 0 : 120);
    // The rebuilt line's midpoint lies on the left edge's column, so it is itself the crossing
    // with the vertical side at x = 50. That is why the left corner has exactly the row 0 or 120,
    // with no share from the slope.
    EXPECT_EQ(top.midX, 50);
    EXPECT_EQ(top.kind, kLineSloped);
    EXPECT_EQ(top.angle, bottom.angle);
    EXPECT_EQ(top.slope, bottom.slope);
    EXPECT_EQ(analysisState.corners.left.x, 50);
    EXPECT_EQ(analysisState.corners.left.y, straight ? 0 : 120);
    ReleaseAnalysisState();
    // Empties the fixtures, so the second pass does not build on the edges of the first.
    for (auto& f : sides) f = SegmentFixture{};
  }
}

TEST_F(SideFitTest, BothSidesOfAPairEmptyTurnPerpendicularToTheOtherPair) {
  // Nothing fitted before (zeroed lines): the pair counts as not parallel
  // and takes the perpendicular of the vertical sides, through row 0 and
  // the last row of a straight card.
  TestPicture picture(700, 500, 8);
  Prepare(picture.image);
  AddEdge(sides[1], 650, 150, 650, 350, 180, 700, 500);
  AddEdge(sides[3], 50, 150, 50, 350, 180, 700, 500);
  Install();
  analysisState.straightCard = 1;
  // These rows must not show up in the result: a straight card anchors the rebuilt sides at 0 and
  // 499, not at 100 and 400.
  analysisState.extremes.leftmostY = 100;
  analysisState.extremes.rightmostY = 400;
  ASSERT_EQ(EstimateCardGeometry(picture.image), 1);
  EXPECT_EQ(analysisState.leftTopLine.kind, kLineHorizontal);
  EXPECT_EQ(analysisState.rightBottomLine.kind, kLineHorizontal);
  EXPECT_EQ(analysisState.corners.top.y, 0);
  EXPECT_EQ(analysisState.corners.bottom.y, 499);
  EXPECT_EQ(analysisState.geometry.sideLength1, 499);
}

TEST_F(SideFitTest, AFailedSideThatMustFitStopsTheStage) {
  // With the leftmost corner below the rightmost, bottomLeft must fit.
  TestPicture picture(700, 500, 8);
  Prepare(picture.image);
  AddEdge(sides[0], 100, 90, 600, 100, 480, 700, 500);
  AddEdge(sides[1], 650, 150, 650, 350, 180, 700, 500);
  AddEdge(sides[2], 600, 410, 100, 400, 480, 700, 500);
  Install();
  analysisState.extremes.leftmostY = 120;
  analysisState.extremes.rightmostY = 380;
  EXPECT_EQ(EstimateCardGeometry(picture.image), 0);
  // Only the order of the two rows changes. The side lists stay installed, so the different result
  // comes from this comparison alone.
  analysisState.extremes.leftmostY = 380;
  analysisState.extremes.rightmostY = 120;
  EXPECT_EQ(EstimateCardGeometry(picture.image), 1);  // then it may fail
}

TEST_F(SideFitTest, CornersOutsideThePictureLeaveRowsAndSpansInside) {
  // A card turned 20 degrees whose leftmost corner lies at x = -48; only
  // the edge points inside the 300 x 300 picture are seen.
  const double c20 = cos(20.0 * k), s20 = sin(20.0 * k);
  // Centre and half sizes of the card. The lambda turns an offset (p, q) from the centre by 20
  // degrees, anticlockwise on the screen since y grows downward; (-150, -80) lands near (-48.3,
  // 126.1).
  const double cx = 120, cy = 150, hw = 150, hh = 80;
  auto corner = [&](double p, double q, double* x, double* y) {
    *x = cx + p * c20 + q * s20;
    *y = cy - p * s20 + q * c20;
  };
  double lx, ly, tx, ty, rx, ry, bx, by;
  corner(-hw, -hh, &lx, &ly);  // after the turn, the leftmost corner
  corner(hw, -hh, &tx, &ty);
  corner(hw, hh, &rx, &ry);
  corner(-hw, hh, &bx, &by);
  TestPicture picture(300, 300, 8);
  Prepare(picture.image);
  AddEdge(sides[0], lx, ly, tx, ty, 600, 300, 300);
  AddEdge(sides[1], tx, ty, rx, ry, 300, 300, 300);
  AddEdge(sides[2], rx, ry, bx, by, 600, 300, 300);
  // This side runs from x = 6.4 to x = -48.3, so only about its first 12 % gives points. The line
  // fitted to that stub must still carry the corner out to a negative x.
  AddEdge(sides[3], bx, by, lx, ly, 300, 300, 300);
  Install();
  analysisState.extremes.leftmostY = 0;
  analysisState.extremes.rightmostY = static_cast<int>(ry);
  ASSERT_EQ(EstimateCardGeometry(picture.image), 1);
  const CardGeometry& g = analysisState.geometry;
  EXPECT_LT(analysisState.corners.left.x, 0);
  EXPECT_GE(g.firstRow, 0);
  EXPECT_LE(g.lastRow, 299);
  EXPECT_EQ(g.rowSpanCount, g.lastRow - g.firstRow + 1);
  int outside = 0;
  for (int y = g.firstRow; y <= g.lastRow; ++y) {
    const RowSpan& span = g.rowSpans[y];
    // Checks each end of a span on its own against columns 0 to 299, so a span wholly beside the
    // picture is caught too.
    outside += span.left < 0 || span.right > 299 || span.left > 299 || span.right < 0;
  }
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace cardimage_test
