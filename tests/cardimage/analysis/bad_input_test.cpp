// Pictures in which there is no card to find: every one ends the analysis
// with a 0 from some stage, reads nothing outside the picture and leaves
// nothing allocated once the state is released (the sanitizer build
// checks both).
#include "analysis_fixture.h"

namespace cardimage_test {
namespace {

using namespace cardimage;

class BadInputTest : public AnalysisTest {};

TEST_F(BadInputTest, NoCardMeansAZeroFromTheAnalysis) {
  struct Case {
    const char* what;
    int width, height, bitCount;
    int fillLevel;         // the whole picture
    int brightX, brightY;  // one pixel at 255, or -1
    int stagesPassed;      // stages that return 1 before one stops the analysis
  };
  const Case cases[] = {
      {"height 0", 50, 0, 8, 0, -1, -1, 0},
      {"width 0", 0, 50, 8, 0, -1, -1, 0},
      {"no pixel reaches the threshold", 64, 48, 8, 159, -1, -1, 0},
      {"no pixel reaches the threshold, 24 bit", 64, 48, 24, 100, -1, -1, 0},
      {"a single bright pixel", 64, 48, 8, 20, 30, 20, 0},
      {"a single bright pixel, 1 bit", 64, 48, 1, 0, 30, 20, 0},
      {"bright everywhere, too small for sides", 100, 100, 8, 255, -1, -1, 3},
      {"bright everywhere, 1 bit", 100, 100, 1, 255, -1, -1, 3},
  };
  for (const Case& c : cases) {
    TestPicture picture(c.width, c.height, c.bitCount);
    if (c.width > 0 && c.height > 0) picture.Fill(0, 0, c.width - 1, c.height - 1, c.fillLevel);
    if (c.brightX >= 0) picture.Set(c.brightX, c.brightY, 255);
    int passed = RunStages(picture.image);
    EXPECT_EQ(passed, c.stagesPassed) << c.what;
    ReleaseAnalysisState();
  }
}

TEST_F(BadInputTest, UnsupportedDepthsStopTheFirstStage) {
  TestPicture picture(64, 48, 8);
  picture.Fill(10, 10, 50, 40, 255);
  for (int bits : {32, 16, 4, 2, 0, -8}) {
    BitmapImage odd = picture.image;
    odd.bitCount = bits;
    EXPECT_EQ(RunStages(odd), 0) << bits;
    ReleaseAnalysisState();
  }
}

TEST_F(BadInputTest, ABrightPictureLargeEnoughForSidesIsTakenWhole) {
  // With more than 26 segments a side the analysis sees the picture's own
  // border as the card's outline: the card fills the scan.
  TestPicture picture(400, 300, 8);
  picture.Fill(0, 0, 399, 299, 255);
  ASSERT_EQ(RunStages(picture.image), 4);
  const CardGeometry& g = analysisState.geometry;
  EXPECT_EQ(g.sideLength1, 299);
  EXPECT_EQ(g.sideLength2, 399);
  EXPECT_EQ(g.firstRow, 0);
  EXPECT_EQ(g.lastRow, 299);
}

TEST_F(BadInputTest, ReleaseEmptiesEveryListAndResetForgetsNothingElse) {
  TestPicture picture(700, 500, 8);
  picture.Fill(50, 100, 650, 400, 200);
  ASSERT_EQ(RunStages(picture.image), 4);
  SideLine before = analysisState.leftTopLine;
  ReleaseAnalysisState();
  const AnalysisState& s = analysisState;
  const SegmentList* lists[] = {&s.leftSegments, &s.rightSegments, &s.topSegments,     &s.bottomSegments,
                                &s.leftTopSide,  &s.topRightSide,  &s.rightBottomSide, &s.bottomLeftSide};
  for (const SegmentList* l : lists) {
    EXPECT_EQ(l->items, nullptr);
    EXPECT_EQ(l->count, 0);
  }
  EXPECT_EQ(s.leftPoints.items, nullptr);
  EXPECT_EQ(s.geometry.rowSpanCount, 0);
  ResetAnalysisState(&picture.image);
  EXPECT_EQ(s.picture, &picture.image);
  EXPECT_EQ(s.leftTopLine.kind, before.kind);  // side lines persist
  EXPECT_EQ(s.leftTopLine.intercept, before.intercept);
  EXPECT_EQ(s.threshold, 160);
}

}  // namespace
}  // namespace cardimage_test
