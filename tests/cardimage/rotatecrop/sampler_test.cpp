// The plain samplers' arithmetic at the phases where it shows: the
// tables, the whole-pixel phases 0 and 10, the 222-229 band of TenthTable,
// flat areas and step edges of the bicubic kernel, and 24-bit channels.
// (fast_form_test.cpp holds the fast samplers to these.)
#include <gtest/gtest.h>

#include <initializer_list>

#include "rotatecrop/cubic_weights.h"
#include "rotatecrop/plain/bicubic_sampler.h"
#include "rotatecrop/plain/bilinear_sampler.h"
#include "rotatecrop/tenth_table.h"
#include "test_pictures.h"

namespace rotatecrop_test {
namespace {

const auto& T = cardimage::TenthTable.share;

TEST(TenthTableTest, RowsAsListed) {
  for (int v = 0; v < 256; ++v) EXPECT_EQ(T[0][v], 0);
  for (int v = 0; v <= 8; ++v) EXPECT_EQ(T[1][v], 0);
  for (int v = 9; v <= 18; ++v) EXPECT_EQ(T[1][v], 1);
  for (int v = 19; v <= 28; ++v) EXPECT_EQ(T[1][v], 2);
  for (int v = 249; v <= 255; ++v) EXPECT_EQ(T[1][v], 25);
  const int row5Start[] = {0, 1, 1, 2, 2, 3, 3};
  for (int v = 0; v < 7; ++v) EXPECT_EQ(T[5][v], row5Start[v]);
  const int row5End[] = {125, 126, 126, 127, 127, 127};
  for (int v = 250; v <= 255; ++v) EXPECT_EQ(T[5][v], row5End[v - 250]);
  const int row9Start[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 9, 10};
  for (int v = 0; v <= 11; ++v) EXPECT_EQ(T[9][v], row9Start[v]);
  const int row9End[] = {225, 226, 227, 228, 229, 229};
  for (int v = 250; v <= 255; ++v) EXPECT_EQ(T[9][v], row9End[v - 250]);
  EXPECT_EQ(T[7][255], 178);
  // Row 10: v itself, except v + 1 for 222..229.
  for (int v = 0; v < 256; ++v) EXPECT_EQ(T[10][v], v >= 222 && v <= 229 ? v + 1 : v) << v;
  EXPECT_EQ(T[10][232], 232);
}

TEST(TenthTableTest, BlendsStayInsideOneLevel) {
  for (int p = 0; p <= 10; ++p) {
    for (int v = 0; v < 256; ++v) {
      EXPECT_LE(T[p][v], 255);
      if (v > 0) {
        EXPECT_GE(T[p][v], T[p][v - 1]);
      }
    }
    int maxLeft = T[10 - p][255], maxRight = T[p][255];
    EXPECT_LE(maxLeft + maxRight, 255) << p;
  }
  EXPECT_EQ(T[1][9] + T[9][9], 10);
}

TEST(CubicWeightsTest, RowsSumAsListed) {
  const int sums[11] = {1024, 1025, 1024, 1023, 1025, 1024, 1025, 1023, 1024, 1025, 1024};
  for (int p = 0; p <= 10; ++p) {
    const int32_t* w = cardimage::CubicWeights[p];
    EXPECT_EQ(w[0] + w[1] + w[2] + w[3], sums[p]) << p;
    // Mirror symmetry: phase p reads phase 10 - p backwards.
    for (int t = 0; t < 4; ++t) EXPECT_EQ(w[t], cardimage::CubicWeights[10 - p][3 - t]);
  }
}

// One sample of a plain sampler at the truncated point (2, 2) of a 6 x 6
// picture, every channel.
template <class Sampler>
std::vector<uint8_t> SampleAt(const TestPicture& picture, int phaseX, int phaseY) {
  Bordered bordered(picture.image);
  const int bytes = picture.image.bitCount / 8;
  std::vector<uint8_t> out(bytes, 7);
  Sampler::Write(bordered.image, cardimage::plain::SourcePoint{2, 2, phaseX, phaseY}, out.data(), 0);
  return out;
}

TestPicture Flat(int bitCount, uint8_t level) {
  TestPicture picture(6, 6, bitCount);
  for (uint8_t& b : picture.bytes) b = level;
  return picture;
}

// Each row of the 6 x 6 picture: the given four columns 1..4, the rest
// repeating the nearest one.
TestPicture RowPattern(std::initializer_list<int> columns) {
  TestPicture picture(6, 6, 8);
  std::vector<int> c(columns);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) picture.At(x, y) = static_cast<uint8_t>(c[x < 1 ? 0 : (x > 4 ? 3 : x - 1)]);
  }
  return picture;
}

using Bilinear8 = cardimage::plain::BilinearSampler<1>;
using Bicubic8 = cardimage::plain::BicubicSampler<1>;

TEST(BilinearSamplerTest, WholePixelPhases) {
  TestPicture picture(6, 6, 8);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) picture.At(x, y) = static_cast<uint8_t>(30 * y + x);
  EXPECT_EQ(SampleAt<Bilinear8>(picture, 0, 0)[0], 30 * 2 + 2);    // p00
  EXPECT_EQ(SampleAt<Bilinear8>(picture, 10, 10)[0], 30 * 3 + 3);  // p11
}

// Phases (0, 0) take p00 through [10] twice, so levels 222..229 come out
// one or two higher; (10, 10) likewise for p11.
TEST(BilinearSamplerTest, TheBandOfRowTenRaisesLevels) {
  struct Case {
    int level, expected;
  } cases[] = {{220, 220}, {221, 221}, {222, 224}, {225, 227}, {228, 230},
               {229, 230}, {230, 230}, {231, 231}, {255, 255}, {0, 0}};
  for (const Case& c : cases) {
    TestPicture picture = Flat(8, static_cast<uint8_t>(c.level));
    EXPECT_EQ(SampleAt<Bilinear8>(picture, 0, 0)[0], c.expected) << c.level;
    EXPECT_EQ(SampleAt<Bilinear8>(picture, 10, 10)[0], c.expected) << c.level;
  }
}

TEST(BilinearSamplerTest, BlendsOfEqualLevels) {
  EXPECT_EQ(SampleAt<Bilinear8>(Flat(8, 255), 5, 5)[0], 254);
  // p00 = p10 = 9 at phases (1, 0): top = [9][9] + [1][9] = 10.
  EXPECT_EQ(SampleAt<Bilinear8>(Flat(8, 9), 1, 0)[0], 10);
}

TEST(BicubicSamplerTest, WholePixelPhases) {
  TestPicture picture(6, 6, 8);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x) picture.At(x, y) = static_cast<uint8_t>(30 * y + 7 * x);
  EXPECT_EQ(SampleAt<Bicubic8>(picture, 0, 0)[0], 30 * 2 + 7 * 2);
  EXPECT_EQ(SampleAt<Bicubic8>(picture, 10, 10)[0], 30 * 3 + 7 * 3);
}

TEST(BicubicSamplerTest, FlatAreasAndClamps) {
  struct Case {
    int level, phase, expected;
  } cases[] = {
      {200, 3, 198},  // rows sum 1023: 199 a row, then 198
      {200, 1, 200},  // rows sum 1025
      {255, 1, 255},  // 261375 clamped to 261120
      {0, 5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SampleAt<Bicubic8>(Flat(8, static_cast<uint8_t>(c.level)), c.phase, c.phase)[0], c.expected)
        << c.level << " at " << c.phase;
  }
}

TEST(BicubicSamplerTest, StepEdgesClampBothWays) {
  // 0, 255, 255, 255 along each row at (5, 5): rows overshoot to 286.
  EXPECT_EQ(SampleAt<Bicubic8>(RowPattern({0, 255, 255, 255}), 5, 5)[0], 255);
  // 255, 0, 0, 0: rows undershoot to -32 (shifted with sign).
  EXPECT_EQ(SampleAt<Bicubic8>(RowPattern({255, 0, 0, 0}), 5, 5)[0], 0);
}

// A 24-bit pixel blends its bytes independently with the same phases:
// each channel gives what an 8-bit picture of that channel gives.
TEST(SamplerChannelsTest, TwentyFourBitChannelsAreIndependent) {
  TestPicture colour(6, 6, 24);
  TestPicture planes[3] = {TestPicture(6, 6, 8), TestPicture(6, 6, 8), TestPicture(6, 6, 8)};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      for (int ch = 0; ch < 3; ++ch) {
        uint8_t level = static_cast<uint8_t>((37 * x + 91 * y + 71 * ch * ch + 11 * x * y) & 0xFF);
        colour.At(x, y, ch) = level;
        planes[ch].At(x, y) = level;
      }
  for (int px : {0, 3, 7, 10}) {
    for (int py : {0, 4, 10}) {
      auto bilinear = SampleAt<cardimage::plain::BilinearSampler<3>>(colour, px, py);
      auto bicubic = SampleAt<cardimage::plain::BicubicSampler<3>>(colour, px, py);
      for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(bilinear[ch], SampleAt<Bilinear8>(planes[ch], px, py)[0]);
        EXPECT_EQ(bicubic[ch], SampleAt<Bicubic8>(planes[ch], px, py)[0]);
      }
    }
  }
}

}  // namespace
}  // namespace rotatecrop_test
