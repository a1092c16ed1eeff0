// The fast forms' own arithmetic, where a difference from the plain form
// would hide in the comparisons of whole pictures: TenthTable's entries
// and blends as the bilinear sampler computes them, every sampler at every
// pair of phases, and the location of points at negative offsets and left
// of column 0.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "rotatecrop/plain/bicubic_sampler.h"
#include "rotatecrop/plain/bilinear_sampler.h"
#include "rotatecrop/simd/bicubic_sampler.h"
#include "rotatecrop/simd/bilinear_sampler.h"
#include "rotatecrop/simd/source_points.h"
#include "rotatecrop/tenth_table.h"
#include "test_pictures.h"

namespace rotatecrop_test {
namespace {

const auto& T = cardimage::TenthTable.share;

// The bilinear sampler's fast form computes the table's entries instead of
// reading them: one entry at a time, and blends of two levels sixteen
// lanes at a time, for every phase and every pair of levels.
TEST(FastBlendsTest, ComputedSharesAndBlendsMatchTheTable) {
  for (int p = 0; p <= 10; ++p) {
    for (int v = 0; v < 256; ++v) {
      ASSERT_EQ(cardimage::TenthShare(static_cast<int16_t>(p), static_cast<int16_t>(v)), T[p][v])
          << p << ", " << v;
    }
  }
  using cardimage::lanes::TwoBlockWords;
  for (int p = 0; p <= 10; ++p) {
    const cardimage::TenthWeights weights =
        cardimage::MakeTenthWeights(TwoBlockWords{} + static_cast<uint16_t>(p));
    ASSERT_EQ(cardimage::HasWholeLevels(weights), p == 0 || p == 10) << p;
    for (int a = 0; a < 256; ++a) {
      for (int b0 = 0; b0 < 256; b0 += 16) {
        TwoBlockWords first = TwoBlockWords{} + static_cast<uint16_t>(a), second;
        for (int lane = 0; lane < 16; ++lane) second[lane] = static_cast<uint16_t>(b0 + lane);
        const TwoBlockWords blends = cardimage::BlendTenths(weights, first, second);
        // Phases 1 .. 9 have no whole level: the shares alone are the blend.
        const TwoBlockWords shares = cardimage::BlendTenths<false>(weights, first, second);
        const TwoBlockWords pairs = first | (second << 8);
        const TwoBlockWords pairBlends = cardimage::BlendTenthPairs(weights, pairs);
        const TwoBlockWords pairShares = cardimage::BlendTenthPairs<false>(weights, pairs);
        for (int lane = 0; lane < 16; ++lane) {
          ASSERT_EQ(blends[lane], T[10 - p][a] + T[p][b0 + lane]) << p << ", " << a << ", " << b0 + lane;
          ASSERT_EQ(pairBlends[lane], blends[lane]) << p << ", " << a << ", " << b0 + lane;
          if (p != 0 && p != 10) {
            ASSERT_EQ(shares[lane], blends[lane]) << p << ", " << a << ", " << b0 + lane;
            ASSERT_EQ(pairShares[lane], blends[lane]) << p << ", " << a << ", " << b0 + lane;
          }
        }
      }
    }
  }
}

// The fast sampler's run of one point at the truncated point (2, 2).
template <class Sampler>
std::vector<uint8_t> FastSampleAt(const Bordered& bordered, int bytes, int phaseX, int phaseY) {
  int32_t x = 2, y = 2, px = phaseX, py = phaseY, on = 1;
  int32_t offset = (y + 8) * bordered.image.stride + (x + 8) * bytes;
  cardimage::SourcePoints point = {&x, &px, &py, &on, &offset};
  std::vector<uint8_t> out(bytes, 7);
  std::vector<uint64_t> scratch(Sampler::ScratchBytes(1) / 8 + 8);
  const unsigned char fill[3] = {1, 2, 3};
  Sampler(bordered.image, fill, scratch.data(), 1).template WriteRun<1>(point, 0, 1, out.data(), 0);
  return out;
}

template <class Fast, class Plain>
void ExpectFastSamplerMatchesPlain(int bitCount) {
  std::mt19937 random(static_cast<uint32_t>(bitCount));
  for (int trial = 0; trial < 20; ++trial) {
    TestPicture picture(6, 6, bitCount);
    for (uint8_t& b : picture.bytes) b = static_cast<uint8_t>(trial < 2 ? 222 + trial * 33 : random());
    Bordered bordered(picture.image);
    const int bytes = bitCount / 8;
    for (int px = 0; px <= 10; ++px) {
      for (int py = 0; py <= 10; ++py) {
        std::vector<uint8_t> plain(bytes);
        Plain::Write(bordered.image, cardimage::plain::SourcePoint{2, 2, px, py}, plain.data(), 0);
        ASSERT_EQ(FastSampleAt<Fast>(bordered, bytes, px, py), plain)
            << bitCount << " bit, trial " << trial << ", phases " << px << ", " << py;
      }
    }
  }
}

TEST(FastSamplersTest, MatchThePlainOnesAtEveryPairOfPhases) {
  ExpectFastSamplerMatchesPlain<cardimage::BilinearSampler<1>, cardimage::plain::BilinearSampler<1>>(8);
  ExpectFastSamplerMatchesPlain<cardimage::BilinearSampler<3>, cardimage::plain::BilinearSampler<3>>(24);
  ExpectFastSamplerMatchesPlain<cardimage::BicubicSampler<1>, cardimage::plain::BicubicSampler<1>>(8);
  ExpectFastSamplerMatchesPlain<cardimage::BicubicSampler<3>, cardimage::plain::BicubicSampler<3>>(24);
}

// Step tables with c(1) and s(1) chosen so that point j = 1 of kind A at
// row distance 0 has the offsets (u, v).
struct OffsetTables {
  double c[2], s[2];
  OffsetTables(double u, double v) : c{0.0, u}, s{0.0, -v} {}
  cardimage::StepTables Tables() const { return {c, s}; }
};

struct Points {
  int32_t storage[5][2] = {};
  cardimage::SourcePoints points = {storage[0], storage[1], storage[2], storage[3], storage[4]};
};

// Negative offsets: nearest neighbour truncates the offset toward zero
// (centre 100, u = -2.75: x = 98), the interpolating methods truncate the
// position (X = 97.25: xi = 97, phase 2). Mirrored points subtract.
TEST(FastPointsTest, NegativeOffsetsTruncateTheOffsetOrThePosition) {
  const int32_t left[20] = {}, right[20] = {199, 199, 199, 199, 199, 199, 199, 199, 199, 199,
                                            199, 199, 199, 199, 199, 199, 199, 199, 199, 199};
  const cardimage::CardOutline card = {100, 10, 0, 19, left, right, 256, nullptr, nullptr};
  using cardimage::PointKind;
  const OffsetTables negative(-2.75, 0.5), positive(2.75, -0.5);
  Points p;
  cardimage::LocatePoints<false, 8, PointKind::kA>(card, negative.Tables(), 0.0, 0.0, 2, p.points);
  EXPECT_EQ(p.points.x[1], 98);
  EXPECT_EQ(p.points.offset[1], (10 + 8) * 256 + 98 + 8);
  cardimage::LocatePoints<false, 8, PointKind::kB>(card, positive.Tables(), 0.0, 0.0, 2, p.points);
  EXPECT_EQ(p.points.offset[1], (10 + 8) * 256 + 98 + 8);

  cardimage::LocatePoints<true, 8, PointKind::kA>(card, negative.Tables(), 0.0, 0.0, 2, p.points);
  EXPECT_EQ(p.points.x[1], 97);
  EXPECT_EQ(p.points.phaseX[1], 2);
  EXPECT_EQ(p.points.offset[1], (10 + 8) * 256 + 97 + 8);
  EXPECT_EQ(p.points.phaseY[1], 5);
  cardimage::LocatePoints<true, 8, PointKind::kB>(card, positive.Tables(), 0.0, 0.0, 2, p.points);
  EXPECT_EQ(p.points.x[1], 97);
  EXPECT_EQ(p.points.phaseX[1], 2);
  EXPECT_EQ(p.points.offset[1], (10 + 8) * 256 + 97 + 8);
  EXPECT_EQ(p.points.phaseY[1], 5);
}

// The outline test of the interpolating methods is on the position as a
// double: X = -0.5 truncates to column 0 but is off the card; so is Y =
// -0.5; (3, 3) is on it.
TEST(FastPointsTest, RealPointsLeftOfColumnZeroAreOffTheCard) {
  const int32_t left[20] = {},
                right[20] = {19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19};
  const cardimage::CardOutline card = {0, 0, 0, 19, left, right, 256, nullptr, nullptr};
  struct Case {
    double u, v;
    int onCard;
  } cases[] = {{-0.5, 3.0, 0}, {0.5, -0.5, 0}, {3.0, 3.0, 1}};
  for (const Case& c : cases) {
    const OffsetTables tables(c.u, c.v);
    Points p;
    cardimage::LocatePoints<true, 8, cardimage::PointKind::kA>(card, tables.Tables(), 0.0, 0.0, 2, p.points);
    EXPECT_EQ(p.points.onCard[1], c.onCard) << c.u << ", " << c.v;
  }
}

}  // namespace
}  // namespace rotatecrop_test
