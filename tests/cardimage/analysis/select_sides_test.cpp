// Side selection: the straightness test at its 60 % boundary, the corner
// cuts of 13 segments, fade trimming in all three depths, and the
// refinement's outlier removal.
#include <algorithm>
#include <random>

#include "analysis/fade_trimming.h"
#include "analysis/gray_level.h"
#include "analysis/refine_side.h"
#include "analysis/select_sides.h"
#include "analysis_fixture.h"

namespace cardimage_test {
namespace {

using namespace cardimage;

TEST(StraightnessTest, MoreThanSixtyPercentNearTheLinePass) {
  // Ten mean points on y = 1000 at x = 0, 10, ... 90; far ones (1000 px
  // off) come in pairs that leave both half means on the line.
  struct Case {
    std::vector<int> farIndexes;
    std::vector<int> farRows;
    bool straight;
  };
  const Case cases[] = {
      {{1, 2, 6, 7}, {2000, 0, 2000, 0}, false},  // 6 of 10 near: not more than 60 %
      {{1, 2, 9}, {2000, 0, 2000}, true},         // 7 of 10
  };
  for (const Case& c : cases) {
    std::vector<EdgePoint> means;
    for (int i = 0; i < 10; ++i) means.push_back({10 * i, 1000});
    for (size_t k = 0; k < c.farIndexes.size(); ++k) means[c.farIndexes[k]].y = c.farRows[k];
    SegmentFixture f;
    f.AddMeans(means);
    bool fitted = true;
    EXPECT_EQ(IsStraightScan(f.List(), false, &fitted), c.straight);
    EXPECT_TRUE(fitted);
  }
}

TEST(StraightnessTest, SideScansMustBeWithinTenDegreesOfVertical) {
  // Means on a line of about 75 degrees, every one on it.
  std::vector<EdgePoint> means;
  for (int k = 0; k < 10; ++k) means.push_back({100 + 8 * k, 30 * k});
  SegmentFixture f;
  f.AddMeans(means);
  bool fitted = true;
  EXPECT_TRUE(IsStraightScan(f.List(), false, &fitted));
  EXPECT_FALSE(IsStraightScan(f.List(), true, &fitted));
  SegmentFixture one;
  one.AddMeans({{5, 5}});
  EXPECT_FALSE(IsStraightScan(one.List(), false, &fitted));
  EXPECT_FALSE(fitted);
}

// Scan lists and extremes put into the state by hand; the picture is dark
// so that fade trimming counts nothing.
class SideListTest : public AnalysisTest {
 protected:
  SegmentFixture top, bottom, left, right;
  TestPicture picture{400, 400, 8};

  // n segments on each side of a card spanning columns 50..350 and rows
  // 50..300; the bottom scan zigzags when it should fail the test.
  void BuildScans(int n, bool zigzagBottom) {
    std::vector<EdgePoint> t, b, l, r;
    for (int k = 0; k < n; ++k) {
      t.push_back({340 - 10 * k, 50});
      b.push_back({340 - 10 * k, zigzagBottom && k % 2 ? 100 : 300});
      l.push_back({50, 60 + 8 * k});
      r.push_back({350, 60 + 8 * k});
    }
    top.AddMeans(t);
    bottom.AddMeans(b);
    left.AddMeans(l);
    right.AddMeans(r);
    Prepare(picture.image);
    CopyIntoStateList(analysisState.topSegments, top.List());
    CopyIntoStateList(analysisState.bottomSegments, bottom.List());
    CopyIntoStateList(analysisState.leftSegments, left.List());
    CopyIntoStateList(analysisState.rightSegments, right.List());
    EdgeExtremes& e = analysisState.extremes;
    e.leftmostX = 50;
    e.rightmostX = 350;
    e.topmostY = 50;
    e.bottommostY = 300;
    e.leftmostY = 60;  // nearer the top: the second case of the cut table
    analysisState.threshold = 160;
  }
};

TEST_F(SideListTest, StraightCardCutsThirteenAtBothEnds) {
  for (int n : {26, 27}) {
    BuildScans(n, false);
    ASSERT_EQ(SelectSides(picture.image), 1);
    EXPECT_EQ(analysisState.straightCard, 1);
    const SegmentList* sides[] = {&analysisState.leftTopSide, &analysisState.bottomLeftSide,
                                  &analysisState.rightBottomSide, &analysisState.topRightSide};
    const SegmentList* scans[] = {&analysisState.topSegments, &analysisState.leftSegments,
                                  &analysisState.bottomSegments, &analysisState.rightSegments};
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(sides[k]->count, n == 26 ? 0 : 1) << n;
      if (n == 27) {
        EXPECT_EQ(sides[k]->items[0].meanX, scans[k]->items[13].meanX);
        EXPECT_EQ(sides[k]->items[0].meanY, scans[k]->items[13].meanY);
        EXPECT_EQ(sides[k]->items[0].accepted, 1);
      }
    }
    ReleaseAnalysisState();
    top = bottom = left = right = SegmentFixture{};
  }
}

TEST_F(SideListTest, TurnedCardCutsThirteenBeforeACorner) {
  // The bottom scan fails the straightness test; the bottom list then ends
  // 13 segments before the bottommost corner's segment.
  for (int corner : {26, 27}) {
    BuildScans(40, true);
    analysisState.extremes.bottommostFirst = corner;
    analysisState.extremes.rightmostFirst = 39;
    ASSERT_EQ(SelectSides(picture.image), 1);
    EXPECT_EQ(analysisState.straightCard, 0);
    const SegmentList& side = analysisState.rightBottomSide;
    ASSERT_EQ(side.count, corner == 26 ? 0 : 1);
    if (corner == 27) {
      EXPECT_EQ(side.items[0].meanX, analysisState.bottomSegments.items[13].meanX);
    }
    EXPECT_EQ(analysisState.leftTopSide.count, 40 - 13 - 13);   // top[13 .. 27)
    EXPECT_EQ(analysisState.topRightSide.count, 39 - 13 - 13);  // right[13 .. 26)
    ReleaseAnalysisState();
    top = bottom = left = right = SegmentFixture{};
  }
}

TEST_F(SideListTest, TooFewSegmentsToTestStraightnessStopsTheStage) {
  BuildScans(1, false);
  EXPECT_EQ(SelectSides(picture.image), 0);
}

TEST(FadeTrimmingTest, SegmentsBeyondTheFadeAreRemovedInEveryDepth) {
  // Eleven segments with means on rows (columns) 10..20 over a range of
  // 31 columns (rows); the bright band covers part of the extent. The
  // pictures end at row (column) 20, so that reading past a 1-bit row's
  // bytes would leave the buffer.
  struct Case {
    FadeWalk walk;
    int brightFrom, brightTo;  // rows (columns) of the bright band
    int kept;
  };
  const Case cases[] = {
      {kWalkRowsDownward, 10, 15, 7},  // walk 10 -> 20 stops at 16: keep <= 16
      {kWalkRowsUpward, 14, 20, 8},    // walk 20 -> 10 stops at 13: keep >= 13
      {kWalkColumnsRightward, 10, 15, 7}, {kWalkColumnsLeftward, 14, 20, 8},
      {kWalkRowsDownward, 10, 20, 11},  // never fades: nothing removed
  };
  for (int bits : {8, 24, 1}) {
    for (const Case& c : cases) {
      bool byRow = c.walk == kWalkRowsDownward || c.walk == kWalkRowsUpward;
      TestPicture picture(byRow ? 41 : 21, byRow ? 21 : 41, bits);
      std::vector<EdgePoint> means;
      for (int k = 0; k < 11; ++k) {
        // Extent 10..20 across the walk, range 10..40 along it, in scan
        // order: top and bottom lists run right to left, side lists down.
        means.push_back(byRow ? EdgePoint{40 - 3 * k, 10 + k} : EdgePoint{10 + k, 10 + 3 * k});
      }
      if (byRow)
        picture.Fill(0, c.brightFrom, 40, c.brightTo, 255);
      else
        picture.Fill(c.brightFrom, 0, c.brightTo, 40, 255);
      SegmentFixture f;
      f.AddMeans(means);
      SegmentList& side = f.List();
      TrimFadedSegments(picture.image, 160, c.walk, side);
      EXPECT_EQ(side.count, c.kept) << "bits " << bits << " walk " << c.walk;
    }
  }
}

TEST(FadeTrimmingTest, BrightMeansStrictlyAboveTheThreshold) {
  // A band exactly at the threshold counts nothing, so nothing fades.
  for (int bits : {8, 24}) {
    TestPicture picture(41, 21, bits);
    picture.Fill(0, 10, 40, 15, 160);
    std::vector<EdgePoint> means;
    for (int k = 0; k < 11; ++k) means.push_back({40 - 3 * k, 10 + k});
    SegmentFixture f;
    f.AddMeans(means);
    TrimFadedSegments(picture.image, 160, kWalkRowsDownward, f.List());
    EXPECT_EQ(f.list.count, 11) << bits;
  }
}

// The walk recounted literally, pixel by pixel through GrayLevel: how
// many segments it keeps.
int LiterallyKept(const BitmapImage& picture, int threshold, FadeWalk walk, const SegmentList& side) {
  const bool byRow = walk == kWalkRowsUpward || walk == kWalkRowsDownward;
  const bool fromHigh = walk == kWalkRowsUpward || walk == kWalkColumnsLeftward;
  int low = 1 << 30, high = -(1 << 30);
  for (int i = 0; i < side.count; ++i) {
    const int v = byRow ? side.items[i].meanY : side.items[i].meanX;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  const EdgeSegment& first = side.items[0];
  const EdgeSegment& last = side.items[side.count - 1];
  auto count = [&](int v) {
    int n = 0;
    const int from = byRow ? last.meanX : first.meanY;
    const int to = byRow ? first.meanX : last.meanY;
    for (int u = from; u <= to; ++u) {
      const int x = byRow ? u : v;
      const int y = byRow ? v : u;
      if (x >= 0 && y >= 0 && x < picture.width && y < picture.height && GrayLevel(picture, x, y) > threshold)
        ++n;
    }
    return n;
  };
  const int step = fromHigh ? -1 : 1;
  int most = count(fromHigh ? high : low);
  for (int v = fromHigh ? high : low; v != (fromHigh ? low : high);) {
    v += step;
    const int c = count(v);
    if (c < most / 10) {
      int kept = 0;
      for (int i = 0; i < side.count; ++i) {
        const int m = byRow ? side.items[i].meanY : side.items[i].meanX;
        kept += (fromHigh ? m >= v : m <= v) ? 1 : 0;
      }
      return kept;
    }
    most = std::max(most, c);
  }
  return side.count;
}

TEST(FadeTrimmingTest, ColourPicturesCountAsTheirGrayLevels) {
  // The walk's first row (column) is white; in the others about one pixel
  // in ten is bright, from colour pixels whose channels lie around the
  // threshold on both sides, so that where the walk stops (a count below
  // a tenth of the first) depends on every such pixel's gray level. The
  // segments reach past the picture on one end, and the ranges hold
  // whole groups of pixels and tails of a few.
  std::mt19937 random(7);
  for (int trial = 0; trial < 80; ++trial) {
    const FadeWalk walk = static_cast<FadeWalk>(trial % 4);
    const bool byRow = walk == kWalkRowsUpward || walk == kWalkRowsDownward;
    const int along = 60 + trial % 7, across = 34;
    TestPicture picture(byRow ? along : across, byRow ? across : along, 24);
    const int threshold = 100 + trial;
    for (int y = 0; y < picture.image.height; ++y) {
      for (int x = 0; x < picture.image.width; ++x) {
        const bool candidate = random() % 5 == 0;
        unsigned char* p = picture.image.rows[y] + 3 * x;
        for (int k = 0; k < 3; ++k) {
          const int level = candidate ? threshold + static_cast<int>(random() % 17) - 8 : threshold - 30;
          p[k] = static_cast<unsigned char>(std::min(255, std::max(0, level)));
        }
      }
    }
    const bool fromHigh = walk == kWalkRowsUpward || walk == kWalkColumnsLeftward;
    const int start = 2 + (fromHigh ? 22 : 0) + trial % 3;
    for (int u = 0; u < along; ++u) {
      unsigned char* p = byRow ? picture.image.rows[start] + 3 * u : picture.image.rows[u] + 3 * start;
      p[0] = p[1] = p[2] = 255;
    }
    std::vector<EdgePoint> means;
    for (int k = 0; k < 12; ++k) {
      const int v = 2 + 2 * k + trial % 3;      // across the walk
      const int u = -3 + (along + 5) * k / 11;  // along it, past both ends
      means.push_back(byRow ? EdgePoint{along - 1 - u, v} : EdgePoint{v, u});
    }
    SegmentFixture f;
    f.AddMeans(means);
    SegmentList& side = f.List();
    const int expected = LiterallyKept(picture.image, threshold, walk, side);
    TrimFadedSegments(picture.image, threshold, walk, side);
    EXPECT_EQ(side.count, expected) << "trial " << trial;
  }
}

TEST(FadeTrimmingTest, OneBitPicturesCountTheirSetBits) {
  // The walk's first row (column) is all set; every other one holds
  // exactly a tenth of the range's pixels set, which does not stop the
  // walk, but for one row, with one fewer, where it must stop. The set
  // pixels include both ends of the range, the pixels just outside it are
  // set as well, and the range starts and ends at every bit of a byte: a
  // pixel counted too many or too few moves the stop. The thresholds
  // include those that make every pixel bright (below 0) or none (255).
  const int thresholds[] = {0, 128, 254, -1, 255};
  for (int trial = 0; trial < 80; ++trial) {
    const FadeWalk walk = static_cast<FadeWalk>(trial % 4);
    const bool byRow = walk == kWalkRowsUpward || walk == kWalkRowsDownward;
    const bool fromHigh = walk == kWalkRowsUpward || walk == kWalkColumnsLeftward;
    const int along = 48 + trial * 7 % 90, across = 30;
    TestPicture picture(byRow ? along : across, byRow ? across : along, 1);
    auto set = [&](int u, int v) {
      if (u >= 0 && u < along) picture.Set(byRow ? u : v, byRow ? v : u, 255);
    };
    const int from = 1 + trial % 8, to = along - 2 - trial / 8 % 8;  // the range along the walk
    const int length = to - from + 1;
    const int first = 2 + trial % 3, last = first + 22;  // the walked rows (columns)
    const int start = fromHigh ? last : first;
    const int stopAt = fromHigh ? last - 9 : first + 9;
    for (int u = 0; u < along; ++u) set(u, start);
    for (int v = first; v <= last; ++v) {
      if (v == start) continue;
      const int count = length / 10 - (v == stopAt ? 1 : 0);
      for (int k = 0; k < count; ++k) set(from + k * (length - 1) / (count - 1), v);  // both ends included
      set(from - 1, v);
      set(to + 1, v);
    }
    std::vector<EdgePoint> means;
    for (int k = 0; k < 12; ++k) {
      const int v = first + 2 * k;
      const int u = from + (length - 1) * k / 11;
      means.push_back(byRow ? EdgePoint{from + to - u, v} : EdgePoint{v, u});
    }
    SegmentFixture f;
    f.AddMeans(means);
    SegmentList& side = f.List();
    const int threshold = thresholds[trial % 5];
    const int expected = LiterallyKept(picture.image, threshold, walk, side);
    if (threshold >= 0 && threshold < 255) {
      ASSERT_LT(expected, side.count) << "the walk stops: trial " << trial;
    }
    TrimFadedSegments(picture.image, threshold, walk, side);
    EXPECT_EQ(side.count, expected) << "trial " << trial;
  }
}

TEST(RefineSideTest, ThreeSegmentsAreKeptWhateverTheirDistances) {
  SegmentFixture f;
  f.AddMeans({{0, 0}, {10, 500}, {20, 3}});
  SegmentList& list = f.List();
  list.pointTotal = 0;
  ASSERT_EQ(RefineSide(list), 1);
  EXPECT_EQ(list.count, 3);
  EXPECT_EQ(list.pointTotal, 18);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(list.items[i].accepted, 1);
}

TEST(RefineSideTest, SegmentsDroppedEarlyComeBackNearTheFinalLine) {
  // On y = 100 but for an outlier at item 1 that tilts the first line
  // (y = 124 - 0.4 x); the first pass keeps items 4..8 only, the second
  // removes nothing, and the final line y = 100 lets items 0, 2, 3 and 9
  // back in. The outlier stays out.
  std::vector<EdgePoint> means;
  for (int i = 0; i < 10; ++i) means.push_back({10 * i, i == 1 ? 180 : 100});
  SegmentFixture f;
  f.AddMeans(means);
  SegmentList& list = f.List();
  int totalBefore = list.pointTotal;
  ASSERT_EQ(RefineSide(list), 1);
  ASSERT_EQ(list.count, 9);
  for (int i = 0; i < list.count; ++i) {
    EXPECT_EQ(list.items[i].meanY, 100);
    EXPECT_EQ(list.items[i].accepted, 1);
  }
  EXPECT_EQ(list.items[8].meanX, 90);
  EXPECT_EQ(list.pointTotal, totalBefore);  // left for the geometry stage
}

TEST(RefineSideTest, ASideWithEverySegmentRemovedFails) {
  SegmentFixture f;
  f.AddMeans({{0, 0}, {10, 100}, {20, 0}, {30, 100}});
  EXPECT_EQ(RefineSide(f.List()), 0);
  SegmentFixture empty;
  EXPECT_EQ(RefineSide(empty.List()), 1);
}

}  // namespace
}  // namespace cardimage_test
