/*
 * Drives the analysis stages over one picture and builds segment lists by hand. Segments and
 * points gather in the fixture's vectors, and List() joins them into a view that borrows this
 * memory. Call it after the last addition, since a later one may reallocate the vectors.
 */
#include "analysis_fixture.h"

#include "analysis/estimate_card_geometry.h"
#include "analysis/scan_side_edges.h"
#include "analysis/scan_top_bottom_edges.h"
#include "analysis/select_sides.h"

namespace cardimage_test {

int AnalysisTest::RunStages(const BitmapImage& picture) {
  Prepare(picture);
  if (!cardimage::ScanSideEdges(picture)) return 0;
  if (!cardimage::ScanTopBottomEdges(picture)) return 1;
  if (!cardimage::SelectSides(picture)) return 2;
  if (!cardimage::EstimateCardGeometry(picture)) return 3;
  return 4;
}

void SegmentFixture::AddMeans(const std::vector<cardimage::EdgePoint>& means, int perSegment) {
  std::vector<cardimage::EdgePoint> pts;
  std::vector<int> sizes;
  for (const auto& m : means) {
    for (int k = 0; k < perSegment; ++k) pts.push_back(m);
    sizes.push_back(perSegment);
  }
  AddPoints(pts, sizes);
}

void SegmentFixture::AddPoints(const std::vector<cardimage::EdgePoint>& pts, const std::vector<int>& sizes) {
  size_t start = points.size();
  points.insert(points.end(), pts.begin(), pts.end());
  size_t at = start;
  for (int size : sizes) {
    // The point reference stays null until List() sets it.
    cardimage::EdgeSegment s{};
    s.pointCount = size;
    s.countAtAppend = size;
    long sx = 0, sy = 0;
    for (int k = 0; k < size; ++k) {
      sx += points[at + k].x;
      sy += points[at + k].y;
    }
    // A size of 0 would divide by zero; the division truncates, so x values 1, 2, 2 give 5 / 3 =
    // 1.
    s.meanX = static_cast<int>(sx / size);
    s.meanY = static_cast<int>(sy / size);
    segments.push_back(s);
    at += size;
  }
}

cardimage::SegmentList& SegmentFixture::List() {
  // Points may have moved while the vectors grew: refer to them now.
  size_t at = 0;
  // Offsets are running sums, so each AddPoints call needs sizes totalling exactly its points;
  // sizes 6 and 4 start at 0 and 6.
  for (auto& s : segments) {
    s.points = points.data() + at;
    at += s.pointCount;
  }
  list.count = static_cast<int>(segments.size());
  list.capacity = list.count;
  list.items = segments.data();
  list.pointTotal = 0;
  for (const auto& s : segments) list.pointTotal += s.pointCount;
  return list;
}

void CopyIntoStateList(cardimage::SegmentList& stateList, const cardimage::SegmentList& src) {
  for (int i = 0; i < src.count; ++i) {
    // A failed assertion leaves only this function; the caller continues.
    ASSERT_EQ(cardimage::AppendSegment(stateList, src.items[i]), 1);
  }
}

}  // namespace cardimage_test
