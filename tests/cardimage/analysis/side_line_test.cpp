// The line operations: the half-split fits (with the mean fit's shared
// item h - 1), the snapping of the mean fit, the distance, re-anchoring,
// crossings and the direction arithmetic, on the values worked out by
// hand.
#include <math.h>

#include "analysis/side_line.h"
#include "analysis_fixture.h"

namespace cardimage_test {
namespace {

using namespace cardimage;

// The value-initialised record leaves midX and midY at zero, so a test that depends on the
// midpoint has to set it afterwards. Slope and angle are stored as given and not derived from each
// other, which lets a test pair a kind with an angle that contradicts it.
SideLine Line(int kind, double intercept, double slope = 0.0, double angle = 0.0) {
  SideLine line{};
  line.kind = kind;
  line.intercept = intercept;
  line.slope = slope;
  line.angle = angle;
  return line;
}

TEST(FitLineToSegmentMeansTest, TwoOrThreeSegmentsGiveAVerticalThroughTheFirst) {
  for (int n : {2, 3}) {
    SegmentFixture f;
    f.AddMeans({{10, 5}, {40, 50}, {90, 70}}, 6);
    f.segments.resize(n);
    SideLine line{};
    ASSERT_EQ(FitLineToSegmentMeans(line, f.List()), 1);
    // The three means are not on a vertical, and the last two alone would give a slope of 20 / 50.
    // Kind, angle and intercept can therefore only come from the rule for short lists, which takes
    // the x of the first segment.
    EXPECT_EQ(line.kind, kLineVertical) << n;
    EXPECT_EQ(line.intercept, 10.0);
    EXPECT_EQ(line.angle, 90.0);
  }
}

TEST(FitLineToSegmentMeansTest, SecondHalfStartsAtItemHMinusOneAndIgnoresTheLast) {
  // Halves {0, 1} and {1, 2}: means (5, 5) and (15, 25); segment 3 far off
  // would change everything if it were used.
  SegmentFixture f;
  // With n = 4, h is 2 and the second half begins at item 1, giving slope (25 - 5) / (15 - 5) = 2.
  // Halves {0, 1} and {2, 3} would instead have the means (5, 5) and (510, 20), an almost flat
  // line.
  f.AddMeans({{0, 0}, {10, 10}, {20, 40}, {1000, 0}});
  SideLine line{};
  ASSERT_EQ(FitLineToSegmentMeans(line, f.List()), 1);
  EXPECT_EQ(line.kind, kLineSloped);
  EXPECT_EQ(line.slope, 2.0);
  EXPECT_EQ(line.intercept, 5.0 - 5.0 * 2.0);
  // The factor is 180 / 3.1415926. The comparison is exact, so a more precise pi in the conversion
  // would fail here.
  EXPECT_EQ(line.angle, atan(2.0) * 57.295780490442965);
  EXPECT_EQ(line.midX, 10);
  EXPECT_EQ(line.midY, 15);
}

TEST(FitLineToSegmentMeansTest, NearlyAxisParallelMeansSnapToTheAxisThroughTheMidpoint) {
  // Half means (500, 103) and (1500, 110): 0.4 degrees; transposed 89.6.
  SegmentFixture flat;
  flat.AddMeans({{0, 100}, {1000, 107}, {2000, 114}, {3000, 121}});
  SideLine line{};
  ASSERT_EQ(FitLineToSegmentMeans(line, flat.List()), 1);
  EXPECT_EQ(line.kind, kLineHorizontal);
  // The half means are 103.5 and 110.5 before rounding down to 103 and 110. Their midpoint 106.5
  // is rounded down again, hence 106.
  EXPECT_EQ(line.intercept, 106.0);
  EXPECT_EQ(line.angle, 0.0);

  SegmentFixture steep;
  steep.AddMeans({{100, 0}, {107, 1000}, {114, 2000}, {121, 3000}});
  // The line still holds the horizontal result, so this fit has to overwrite kind, intercept and
  // angle. For a vertical line the intercept is an x coordinate.
  ASSERT_EQ(FitLineToSegmentMeans(line, steep.List()), 1);
  EXPECT_EQ(line.kind, kLineVertical);
  EXPECT_EQ(line.intercept, 106.0);
  EXPECT_EQ(line.angle, 90.0);
}

TEST(FitLineToSegmentMeansTest, FewerThanTwoSegmentsLeaveTheLineUntouched) {
  SegmentFixture f;
  f.AddMeans({{3, 4}});
  SideLine line = Line(kLineSloped, 7.0, 0.5, 26.0);
  // A failed mean fit reports only through its return value: the earlier kind survives, whereas a
  // failed point fit sets kLineUnfitted.
  EXPECT_EQ(FitLineToSegmentMeans(line, f.List()), 0);
  EXPECT_EQ(line.kind, kLineSloped);
  EXPECT_EQ(line.intercept, 7.0);
}

TEST(FitLineToPointsTest, FivePointsSplitCleanlyAcrossSegmentsAndDropTheLast) {
  // Segments of 3 and 2 points: halves {p0, p1} and {p2, p3}; p2 is the
  // rest of the first segment. Means (1, 0) and (11, 6).
  SegmentFixture f;
  f.AddPoints({{0, 0}, {2, 0}, {10, 4}, {12, 8}, {500, 500}}, {3, 2});
  SideLine line{};
  ASSERT_EQ(FitLineToPoints(line, f.List()), 1);
  EXPECT_EQ(line.kind, kLineSloped);
  EXPECT_EQ(line.slope, 0.6);
  EXPECT_EQ(line.angle, atan(0.6) * 57.295780490442965);
  EXPECT_EQ(line.midX, 6);
  EXPECT_EQ(line.midY, 3);
  // The intercept is taken through the midpoint (6, 3). Going through the first mean (1, 0) gives
  // the same line on paper, but not the same double, and this comparison is exact.
  EXPECT_EQ(line.intercept, 3.0 - 6.0 * 0.6);
}

TEST(FitLineToPointsTest, SignedAngleWhereTheMeanFitGivesItsSize) {
  // Points (and means) on y = 100 - x: -45 by points, +45 with a negative
  // slope by means; 180 / 3.1415926 makes it 45.0000008, not 45.
  SegmentFixture f;
  f.AddMeans({{0, 100}, {10, 90}, {20, 80}, {30, 70}}, 1);
  SideLine byPoints{};
  SideLine byMeans{};
  ASSERT_EQ(FitLineToPoints(byPoints, f.List()), 1);
  ASSERT_EQ(FitLineToSegmentMeans(byMeans, f.List()), 1);
  EXPECT_EQ(byPoints.slope, -1.0);
  // The tolerance of 1e-7 accepts 45.00000077, the value the shortened pi produces, but rejects a
  // plain 45.
  EXPECT_NEAR(byPoints.angle, -45.0000008, 1e-7);
  EXPECT_EQ(byMeans.slope, -1.0);
  // After a mean fit the angle alone cannot tell a rising line from a falling one; the sign is
  // found only in the slope.
  EXPECT_NEAR(byMeans.angle, 45.0000008, 1e-7);
  EXPECT_EQ(byMeans.kind, kLineSloped);
}

TEST(FitLineToPointsTest, FailureMarksUnfittedAndKeepsTheOldDirection) {
  SegmentFixture f;
  f.AddPoints({{4, 4}}, {1});
  SideLine line = Line(kLineSloped, 1.0, 0.25, 14.0);
  // Line() leaves midX at zero, so a value other than zero is needed to show that the failed fit
  // keeps it.
  line.midX = 30;
  // One point gives halves of 1 / 2 = 0 points, so there is nothing to average. Slope, angle and
  // midpoint still look usable afterwards, which makes the kind the field to test before using
  // them.
  EXPECT_EQ(FitLineToPoints(line, f.List()), 0);
  EXPECT_EQ(line.kind, kLineUnfitted);
  EXPECT_EQ(line.slope, 0.25);
  EXPECT_EQ(line.angle, 14.0);
  EXPECT_EQ(line.midX, 30);
}

TEST(FitLineToPointsTest, NeverReadsMorePointsThanTheSegmentsHold) {
  SegmentFixture f;
  f.AddPoints({{0, 0}, {0, 10}}, {2});
  cardimage::SegmentList& list = f.List();
  list.pointTotal = 1000;  // a caller's wrong total
  SideLine line{};
  // Halves of 500 taken from the wrong total would run far past the two stored points. With the
  // real count each half has one point, both at x = 0, so the fit must also give a vertical
  // without dividing by the zero x difference.
  ASSERT_EQ(FitLineToPoints(line, list), 1);
  EXPECT_EQ(line.kind, kLineVertical);
}

TEST(PointLineDistanceTest, TruncatesTowardZeroForEveryKind) {
  struct Case {
    SideLine line;
    int x, y, expected;
  };
  // The value -7.5 separates truncation (-7) from rounding down (-8), and 7.5 separates it from
  // rounding to nearest. In the horizontal cases the sign is that of y minus the intercept; the
  // vertical case expects +7 for a point to the left of the line, so x minus the intercept would
  // have the wrong sign.
  const Case cases[] = {
      {Line(kLineHorizontal, 2.5), 0, 10, 7},         // 7.5
      {Line(kLineHorizontal, 2.5), 0, -5, -7},        // -7.5
      {Line(kLineVertical, 10.4), 3, 0, 7},           // 7.4
      {Line(kLineSloped, 0.0, 1.0, 45.0), 0, 10, 7},  // 10 / sqrt 2
  };
  for (const Case& c : cases) {
    int out = 99;
    ASSERT_EQ(PointLineDistance(c.x, c.y, c.line, &out), 1);
    EXPECT_EQ(out, c.expected) << c.x << "," << c.y;
  }
  int out = 99;
  EXPECT_EQ(PointLineDistance(0, 0, Line(kLineUnfitted, 0.0), &out), 0);
  // For an unfitted line the output keeps its old value, so a caller has to look at the return
  // value before using the distance.
  EXPECT_EQ(out, 99);
}

TEST(ReanchorLineTest, ChoosesByAngleNotByKind) {
  struct Case {
    double angle;
    double expected;
  };
  // midpoint (10, 20), slope 0.5
  const Case cases[] = {{0.0, 20.0}, {90.0, 10.0}, {26.5, 20.0 - 10.0 * 0.5}};
  for (const Case& c : cases) {
    // The kind is sloped in all three cases, so only the angle can select the branch: 0 takes
    // midY, 90 takes midX, and 26.5 solves for the intercept, 20 - 5 = 15. The starting intercept
    // of -1 matches none of them.
    SideLine line = Line(kLineSloped, -1.0, 0.5, c.angle);
    line.midX = 10;
    line.midY = 20;
    EXPECT_EQ(ReanchorLine(line), 1);
    EXPECT_EQ(line.intercept, c.expected) << c.angle;
  }
}

TEST(IntersectLinesTest, CrossingsRoundEachCoordinate) {
  struct Case {
    SideLine a, b;
    int x, y;
  };
  // Mixed kinds appear in both argument orders, since the result must not depend on which line
  // comes first. Each coordinate gets 0.5 added and is then cut: 3.5 becomes 4, 7.49 becomes 7.99
  // and then 7, and -3.7 becomes -3.2 and then -3.
  const Case cases[] = {
      {Line(kLineSloped, 0.0, 1.0, 45.0), Line(kLineVertical, 10.4), 10, 10},
      {Line(kLineVertical, 10.4), Line(kLineSloped, 0.0, 1.0, 45.0), 10, 10},
      {Line(kLineVertical, 3.5), Line(kLineHorizontal, 7.49), 4, 7},
      {Line(kLineHorizontal, 7.49), Line(kLineVertical, 3.5), 4, 7},
      {Line(kLineHorizontal, 10.0), Line(kLineSloped, 0.0, 2.0, 63.0), 5, 10},
      {Line(kLineSloped, 0.0, 2.0, 63.0), Line(kLineHorizontal, 10.0), 5, 10},
      // y = x and y = -x + 21: (10.5, 10.5)
      {Line(kLineSloped, 0.0, 1.0, 45.0), Line(kLineSloped, 21.0, -1.0, -45.0), 11, 11},
      // negative coordinates truncate toward zero after adding 0.5
      {Line(kLineVertical, -3.7), Line(kLineHorizontal, -0.2), -3, 0},
  };
  for (const Case& c : cases) {
    int x = 0, y = 0;
    ASSERT_EQ(IntersectLines(c.a, c.b, &x, &y), 1);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST(IntersectLinesTest, NoSingleOrNoRepresentableCrossingIsAFailure) {
  const SideLine pairs[][2] = {
      {Line(kLineVertical, 1.0), Line(kLineVertical, 5.0)},
      {Line(kLineHorizontal, 1.0), Line(kLineHorizontal, 5.0)},
      {Line(kLineSloped, 0.0, 0.5, 26.0), Line(kLineSloped, 9.0, 0.5, 26.0)},
      {Line(kLineUnfitted, 0.0), Line(kLineVertical, 5.0)},
      {Line(kLineHorizontal, 1.0), Line(kLineUnfitted, 0.0)},
      // nearly parallel: the crossing lies beyond 2^30 pixels
      {Line(kLineSloped, 0.0, 0.5, 26.0), Line(kLineSloped, 1000.0, 0.5 + 1e-7, 26.0)},
  };
  for (const auto& p : pairs) {
    int x = -1, y = -1;
    // The last pair differs by 1e-7 in slope and 1000 in intercept, which puts the crossing near x
    // = -1e10, too large for an int. Only the return value is checked, so the test promises
    // nothing about x and y after a failure.
    EXPECT_EQ(IntersectLines(p[0], p[1], &x, &y), 0);
  }
}

TEST(AngleArithmeticTest, DifferenceAndMeanAcrossVertical) {
  struct Case {
    double a, b, difference, mean;
  };
  // Lines have no direction, so angles 180 degrees apart mean the same line. The plain difference
  // of 88 and -88 is 176, which folds to 180 - 176 = 4, while 60 for 30 and -30 is below 90 and
  // stays.
  const Case cases[] = {
      {88.0, -88.0, 4.0, -88.0},  // equally far from vertical: e - 90
      {89.0, -87.0, 4.0, -88.0},  // the mean leans like the one farther off
      {-87.0, 89.0, 4.0, -88.0},   {87.0, -89.0, 4.0, 88.0},
      {30.0, -30.0, 60.0, 0.0},  // far from vertical: plain arithmetic
      {50.0, 40.0, 10.0, 45.0},    {10.0, 20.0, 10.0, 15.0},
      {-50.0, -60.0, 10.0, -55.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AngleDifference(c.a, c.b), c.difference) << c.a << " " << c.b;
    EXPECT_EQ(AngleMean(c.a, c.b), c.mean) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace cardimage_test
