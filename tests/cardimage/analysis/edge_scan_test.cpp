// The two edge scans: brightness per depth, the run rule, the extreme
// points and their segment indexes, and the pictures in which they find
// nothing.
#include "analysis/edge_runs.h"
#include "analysis/gray_level.h"
#include "analysis/scan_side_edges.h"
#include "analysis/scan_top_bottom_edges.h"
#include "analysis_fixture.h"

namespace cardimage_test {
namespace {

using namespace cardimage;

// The three weights add up to 306 + 601 + 117 = 1024, so shifting the sum right by 10 divides by
// the full weight and white stays 255. Entries are not multiples of entry 1: blue[255] is 29768,
// while 117 * 255 would be 29835.
TEST(GrayLevelTest, LumaTablesAndDepths) {
  const LumaTables& t = GetLumaTables();
  EXPECT_EQ(t.red[1], 306);
  EXPECT_EQ(t.green[1], 601);
  EXPECT_EQ(t.blue[1], 117);
  EXPECT_EQ(t.red[255] + t.green[255] + t.blue[255], 255 * 1024);

  TestPicture colour(4, 1, 24);
  unsigned char* p = colour.image.rows[0];
  const unsigned char pixels[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int x = 0; x < 4; ++x)
    for (int k = 0; k < 3; ++k) p[3 * x + k] = pixels[x][k];
  // bytes are blue, green, red: 29768 >> 10, 153277 >> 10, 78075 >> 10
  EXPECT_EQ(GrayLevel(colour.image, 0, 0), 29);
  EXPECT_EQ(GrayLevel(colour.image, 1, 0), 149);
  EXPECT_EQ(GrayLevel(colour.image, 2, 0), 76);
  EXPECT_EQ(GrayLevel(colour.image, 3, 0), 255);

  TestPicture bits(10, 1, 1);
  bits.image.rows[0][0] = 0x80;  // pixel 0: the most significant bit
  // Pixel 9 is bit 9 & 7 = 1 of byte 9 / 8 = 1, counted from the top: 0x80 >> 1 = 0x40.
  bits.image.rows[0][1] = 0x40;  // pixel 9
  EXPECT_EQ(GrayLevel(bits.image, 0, 0), 255);
  EXPECT_EQ(GrayLevel(bits.image, 1, 0), 0);
  EXPECT_EQ(GrayLevel(bits.image, 8, 0), 0);
  EXPECT_EQ(GrayLevel(bits.image, 9, 0), 255);
}

// Offers points to one run and reports the segments (their pointCount)
// and points left behind.
struct RunResult {
  std::vector<int> segmentSizes;
  int points;
};

RunResult OfferAll(const std::vector<EdgePoint>& offered) {
  PointList points{};
  SegmentList segments{};
  EdgeTrack track = {&points, &segments, OpenRun{}};
  for (const EdgePoint& p : offered) EXPECT_EQ(OfferEdgePoint(track, p.x, p.y), 1);
  // The last run is still open after the last point. Closing it either makes a segment or drops
  // its points, so the counts are read only afterwards.
  EXPECT_EQ(CloseEdgeRun(track), 1);
  RunResult r;
  for (int i = 0; i < segments.count; ++i) r.segmentSizes.push_back(segments.items[i].pointCount);
  r.points = points.count;
  FreePointList(points);
  FreeSegmentList(segments);
  return r;
}

// A run needs at least 4 points to become a segment. Gaps are measured from the previous point,
// not from the start of the run: columns 5, 11, 17, 23 stay together although they span 18. With
// columns 5, 5, 12, 12, 12, 12 the first two points are dropped and the other four make a segment.
TEST(EdgeRunTest, RunsCloseAtSixPointsOrAGapOfMoreThanSix) {
  struct Case {
    const char* what;
    std::vector<EdgePoint> points;
    std::vector<int> segments;
  };
  const Case cases[] = {
      {"eight in a row: 6 + 2 dropped",
       {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}, {5, 7}},
       {6}},
      {"rows 6 apart continue", {{5, 0}, {5, 1}, {5, 2}, {5, 8}, {5, 9}}, {5}},
      {"rows 7 apart close", {{5, 0}, {5, 1}, {5, 2}, {5, 9}, {5, 10}}, {}},
      {"columns 6 apart continue", {{5, 0}, {11, 1}, {17, 2}, {23, 3}}, {4}},
      {"columns 7 apart close", {{5, 0}, {5, 1}, {12, 2}, {12, 3}, {12, 4}, {12, 5}}, {4}},
      {"a final run of 3 leaves nothing",
       {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {9, 6}, {9, 7}, {9, 8}},
       {6}},
  };
  for (const Case& c : cases) {
    RunResult r = OfferAll(c.points);
    EXPECT_EQ(r.segmentSizes, c.segments) << c.what;
    int kept = 0;
    for (int n : c.segments) kept += n;
    // A dropped run must also take its points out of the list; otherwise later segments would
    // refer to the wrong ones.
    EXPECT_EQ(r.points, kept) << c.what;
  }
}

TEST(EdgeRunTest, SegmentMeansTruncateAndReferToTheirPoints) {
  PointList points{};
  SegmentList segments{};
  EdgeTrack track = {&points, &segments, OpenRun{}};
  const EdgePoint offered[] = {{3, 10}, {4, 11}, {4, 12}, {4, 13}, {9, 40}, {9, 41}, {9, 42}, {10, 43}};
  for (const EdgePoint& p : offered) ASSERT_EQ(OfferEdgePoint(track, p.x, p.y), 1);
  ASSERT_EQ(CloseEdgeRun(track), 1);
  // Points and segments are appended first and the pointers set last, since a growing list may
  // move its array and leave earlier pointers dangling.
  FixPointReferences(points, segments);
  ASSERT_EQ(segments.count, 2);
  EXPECT_EQ(segments.items[0].meanX, 3);   // 15 / 4
  EXPECT_EQ(segments.items[0].meanY, 11);  // 46 / 4
  EXPECT_EQ(segments.items[1].meanX, 9);   // 37 / 4
  // The jump from row 13 to row 40 closes the first run, so the second segment starts behind its
  // four points.
  EXPECT_EQ(segments.items[1].points, points.items + 4);
  EXPECT_EQ(segments.items[1].countAtAppend, 4);
  EXPECT_EQ(segments.items[1].accepted, 0);
  FreePointList(points);
  FreeSegmentList(segments);
}

TEST(EdgeListTest, ListsGrowByAThousand) {
  PointList points{};
  for (int i = 0; i < 1001; ++i) ASSERT_EQ(AppendPoint(points, i, i), 1);
  // The first thousand entries fill the first block, and the 1001st append adds another. Item 1000
  // is the first one stored in the new room.
  EXPECT_EQ(points.capacity, 2000);
  EXPECT_EQ(points.items[1000].x, 1000);
  FreePointList(points);
  SegmentList segments{};
  ASSERT_EQ(AppendSegment(segments, EdgeSegment{}), 1);
  EXPECT_EQ(segments.capacity, 1000);
  FreeSegmentList(segments);
}

class EdgeScanTest : public AnalysisTest {};

TEST_F(EdgeScanTest, UprightRectangleExtremesAndSegmentIndexes) {
  // Card on columns 50..650 and rows 100..400: 301 rows make 50 full runs
  // and a dropped single point, 601 columns 100 full runs and one point.
  for (int bits : {8, 24, 1}) {
    TestPicture picture(700, 500, bits);
    picture.Fill(50, 100, 650, 400, 200);
    Prepare(picture.image);
    ASSERT_EQ(ScanSideEdges(picture.image), 1) << bits;
    const EdgeExtremes& e = analysisState.extremes;
    EXPECT_EQ(analysisState.leftSegments.count, 50);
    EXPECT_EQ(analysisState.leftPoints.count, 300);
    EXPECT_EQ(e.leftmostX, 50);
    EXPECT_EQ(e.leftmostY, 100);
    EXPECT_EQ(e.leftmostFirst, 0);
    EXPECT_EQ(e.leftmostLast, 49);
    EXPECT_EQ(e.rightmostX, 650);
    // Points on the same column tie. The leftmost corner keeps the first of them, row 100, and the
    // rightmost takes the last, row 399; row 400 was the single point that got dropped. Row 399
    // belongs to segment 49, which covers rows 394 to 399, so the index range shrinks to that
    // segment.
    EXPECT_EQ(e.rightmostY, 399);
    EXPECT_EQ(e.rightmostFirst, 49);
    EXPECT_EQ(e.rightmostLast, 49);

    ASSERT_EQ(ScanTopBottomEdges(picture.image), 1);
    EXPECT_EQ(analysisState.topSegments.count, 100);
    // The column scan runs from right to left, so item 0 holds the highest columns: 3885 / 6 =
    // 647.5, truncated to 647.
    EXPECT_EQ(analysisState.topSegments.items[0].meanX, 647);  // columns 650..645
    EXPECT_EQ(e.topmostY, 100);
    EXPECT_EQ(e.topmostFirst, 0);
    EXPECT_EQ(e.topmostLast, 99);
    EXPECT_EQ(e.bottommostY, 400);
    EXPECT_EQ(e.bottommostFirst, 0);
    EXPECT_EQ(e.bottommostLast, 99);
    ReleaseAnalysisState();
  }
}

TEST_F(EdgeScanTest, ThresholdDefaultsTo160AndEqualityIsBright) {
  TestPicture picture(40, 40, 8);
  picture.Fill(0, 0, 39, 39, 150);   // below 160
  picture.Fill(10, 5, 30, 30, 160);  // exactly 160
  // Zero and negative thresholds both count as not given, and the scan writes the default back
  // into the state, where later stages read it.
  for (int given : {0, -7}) {
    analysisState.threshold = given;
    Prepare(picture.image);
    ASSERT_EQ(ScanSideEdges(picture.image), 1);
    EXPECT_EQ(analysisState.threshold, 160);
    EXPECT_EQ(analysisState.extremes.leftmostX, 10);
    EXPECT_EQ(analysisState.extremes.rightmostX, 30);
    ReleaseAnalysisState();
  }
  // A positive threshold is kept as it is. One level above the brightest pixel, the same picture
  // has no edge.
  analysisState.threshold = 161;
  Prepare(picture.image);
  EXPECT_EQ(ScanSideEdges(picture.image), 0);
}

TEST_F(EdgeScanTest, PicturesWithoutAnEdgeFindNothing) {
  TestPicture dark(50, 50, 8);
  dark.Fill(0, 0, 49, 49, 100);
  Prepare(dark.image);
  EXPECT_EQ(ScanSideEdges(dark.image), 0);
  EXPECT_EQ(analysisState.leftPoints.count, 0);

  // One bright pixel: both runs get it, neither reaches 4 points.
  TestPicture single(50, 50, 24);
  single.Set(20, 20, 255);
  Prepare(single.image);
  EXPECT_EQ(ScanSideEdges(single.image), 0);
  EXPECT_EQ(analysisState.leftPoints.count, 0);
  EXPECT_EQ(analysisState.rightPoints.count, 0);
  EXPECT_EQ(analysisState.leftSegments.count, 0);

  // Two bright columns: the side scan passes, the column scan sees only
  // two columns and no run of 4.
  TestPicture narrow(50, 50, 1);
  // Rows 5 to 40 are 36 rows, six full runs for each side. Across the card there are just two
  // columns, fewer than the 4 points a run needs.
  narrow.Fill(10, 5, 11, 40, 255);
  Prepare(narrow.image);
  ASSERT_EQ(ScanSideEdges(narrow.image), 1);
  EXPECT_EQ(analysisState.extremes.rightmostX, analysisState.extremes.leftmostX + 1);
  EXPECT_EQ(ScanTopBottomEdges(narrow.image), 0);
}

TEST_F(EdgeScanTest, UnsupportedDepthOrNoRowsStopsAtOnce) {
  TestPicture picture(20, 20, 8);
  // The whole picture is bright, so a result of 0 can only come from the check of depth or rows,
  // not from a lack of edges.
  picture.Fill(0, 0, 19, 19, 255);
  // Copies the image header only; the pixel rows are still those of picture, which must outlive
  // it.
  BitmapImage odd = picture.image;
  for (int bits : {32, 16, 4, 0}) {
    odd.bitCount = bits;
    Prepare(odd);
    EXPECT_EQ(ScanSideEdges(odd), 0) << bits;
    EXPECT_EQ(ScanTopBottomEdges(odd), 0) << bits;
    EXPECT_EQ(analysisState.leftPoints.count, 0);
  }
  BitmapImage noRows = picture.image;
  noRows.rows = nullptr;
  Prepare(noRows);
  EXPECT_EQ(ScanSideEdges(noRows), 0);
}

TEST_F(EdgeScanTest, ScanWindowBeyondThePictureIsClipped) {
  TestPicture picture(30, 30, 8);
  picture.Fill(5, 5, 25, 25, 255);
  Prepare(picture.image);
  // Unclipped, these limits would index rows and columns from -100 to 1000 in a picture that has 0
  // to 29. After clipping, the square from 5 to 25 is found as usual.
  analysisState.scanWindow = {-100, 1000, -100, 1000};
  ASSERT_EQ(ScanSideEdges(picture.image), 1);
  EXPECT_EQ(ScanTopBottomEdges(picture.image), 1);
  EXPECT_EQ(analysisState.extremes.bottommostY, 25);
}

}  // namespace
}  // namespace cardimage_test
