// RotateCropPicture's orientation band, angle and method table, and
// ExtendBorder's copy.
#include <gtest/gtest.h>

#include "test_pictures.h"

namespace rotatecrop_test {
namespace {

using cardimage::RowSpan;

class DispatchTest : public ::testing::Test {
 protected:
  void TearDown() override { cardimage::analysisState.geometry = cardimage::CardGeometry(); }
};

// A 24 x 24 picture with a card over all of it; the dispatcher's result
// is compared with the method run directly on the expected angle and size.
struct BandCase {
  int side1, side2;
  bool inBand;
};

TEST_F(DispatchTest, OrientationBand) {
  const BandCase cases[] = {
      {700, 1100, true},  {684, 1176, true},  {840, 1020, true},  {683, 1100, false}, {841, 1100, false},
      {700, 1019, false}, {700, 1177, false}, {1100, 700, false}, {30, 50, false},
  };
  TestPicture picture(24, 24, 8);
  for (int k = 0; k < 24 * 24; ++k) picture.bytes[k] = static_cast<uint8_t>(k * 7);
  std::vector<RowSpan> spans;
  const unsigned char fill[3] = {5, 0, 0};
  const double angle = 0.0523;
  for (const BandCase& c : cases) {
    SetWholePictureGeometry(spans, 24, 24, 12, 12, 0, 0);
    cardimage::CardGeometry& g = cardimage::analysisState.geometry;
    g.sideLength1 = c.side1;
    g.sideLength2 = c.side2;
    Result viaDispatch;
    ASSERT_EQ(cardimage::RotateCropPicture(picture.image, viaDispatch.image, angle, cardimage::kMethodNearest,
                                           fill, cardimage::kNoDestination),
              1);
    // After the call CardGeometry holds the output orientation.
    EXPECT_EQ(g.sideLength1, c.inBand ? c.side1 : c.side2);
    EXPECT_EQ(g.sideLength2, c.inBand ? c.side2 : c.side1);
    EXPECT_EQ(viaDispatch.image.width, g.sideLength2);
    EXPECT_EQ(viaDispatch.image.height, g.sideLength1);

    const double theta = c.inBand ? angle + cardimage::kQuarterTurn + cardimage::kQuarterTurn
                                  : angle + cardimage::kQuarterTurn;
    Bordered bordered(picture.image);
    Result direct;
    ASSERT_EQ(
        cardimage::RotateCropNearest8(bordered.image, direct.image, theta, fill, cardimage::kNoDestination),
        1);
    EXPECT_EQ(viaDispatch.Bytes(), direct.Bytes()) << c.side1 << " x " << c.side2;
  }
}

TEST_F(DispatchTest, QuarterTurnIsTheRoundedConstant) {
  EXPECT_EQ(cardimage::kQuarterTurn, 1.5707963);
  EXPECT_NE(cardimage::kQuarterTurn, 1.5707963267948966);
}

TEST_F(DispatchTest, MethodTable) {
  struct Case {
    int bitCount, mode;
    cardimage::RotateCropMethod expected;
  } cases[] = {
      {24, 1, cardimage::RotateCropBicubic24},
      {24, 2, cardimage::RotateCropBilinear24},
      {24, 3, cardimage::RotateCropNearest24},
      {24, 0, nullptr},
      {8, 1, cardimage::RotateCropBicubic8},
      {8, 2, cardimage::RotateCropBilinear8},
      {8, 3, cardimage::RotateCropNearest8},
      {8, 0, nullptr},
      {8, 4, nullptr},
      {1, 0, cardimage::RotateCrop1Bit},
      {1, 2, cardimage::RotateCrop1Bit},
      {1, 77, cardimage::RotateCrop1Bit},
      {32, 2, nullptr},
      {4, 2, nullptr},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cardimage::ChooseRotateCropMethod(c.bitCount, c.mode), c.expected)
        << c.bitCount << " bit, mode " << c.mode;
  }
}

// No method: result 0, the record untouched, the side lengths exchanged
// all the same. A 1-bit picture runs whatever the mode.
TEST_F(DispatchTest, UnsupportedDepthOrModeFailsAfterTheExchange) {
  std::vector<RowSpan> spans;
  const unsigned char fill[3] = {0, 0, 0};
  struct Case {
    int bitCount, mode, expected;
  } cases[] = {{32, 2, 0}, {4, 2, 0}, {8, 0, 0}, {8, 4, 0}, {24, 5, 0}, {1, 0, 1}};
  for (const Case& c : cases) {
    TestPicture picture(8, 8, c.bitCount == 1 || c.bitCount == 24 ? c.bitCount : 8);
    picture.image.bitCount = c.bitCount;
    SetWholePictureGeometry(spans, 8, 8, 4, 4, 3, 5);
    Result result;
    EXPECT_EQ(cardimage::RotateCropPicture(picture.image, result.image, 0.0, c.mode, fill,
                                           cardimage::kNoDestination),
              c.expected);
    EXPECT_EQ(cardimage::analysisState.geometry.sideLength1, 3);
    EXPECT_EQ(cardimage::analysisState.geometry.sideLength2, 5);
    if (c.expected == 0) {
      EXPECT_EQ(result.image.pixels, nullptr);
      EXPECT_EQ(result.image.width, 0);
    }
  }
}

// A picture whose border copy cannot be made (its size beyond an int)
// fails instead of running a method on an empty copy.
TEST_F(DispatchTest, BorderCopyThatCannotBeMadeFails) {
  uint8_t bytes[64] = {};
  BitmapImage huge{};
  huge.width = 60000;
  huge.height = 60000;
  huge.bitCount = 8;
  huge.stride = 60000;
  huge.imageSize = 0;  // not consistent, and never read
  huge.pixels = bytes;
  std::vector<RowSpan> spans;
  SetWholePictureGeometry(spans, 1, 1, 0, 0, 4, 4);
  const unsigned char fill[3] = {0, 0, 0};
  Result result;
  EXPECT_EQ(cardimage::RotateCropPicture(huge, result.image, 0.0, cardimage::kMethodBilinear, fill,
                                         cardimage::kNoDestination),
            0);
  EXPECT_EQ(result.image.pixels, nullptr);
}

// A 3 x 2 picture gives a 19 x 18 copy; every border pixel repeats the
// nearest edge pixel of its row, the corners the nearest corner.
TEST(ExtendBorderTest, ThreeByTwoInEveryDepth) {
  for (int bitCount : {24, 8}) {
    TestPicture picture(3, 2, bitCount);
    const int bytes = bitCount / 8;
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        for (int ch = 0; ch < bytes; ++ch)
          picture.At(x, y, ch) = static_cast<uint8_t>(1 + 10 * y + 3 * x + ch);
    Bordered bordered(picture.image);
    ASSERT_EQ(bordered.made, 1);
    const BitmapImage& b = bordered.image;
    EXPECT_EQ(b.width, 19);
    EXPECT_EQ(b.height, 18);
    EXPECT_EQ(b.bitCount, bitCount);
    EXPECT_EQ(b.stride, StrideFor(19, bitCount));
    EXPECT_EQ(b.imageSize, b.stride * 18);
    for (int k = 1; k < 18; ++k) EXPECT_EQ(b.rows[k], b.rows[k - 1] + b.stride);
    for (int y = 0; y < 18; ++y) {
      const int sy = y < 8 ? 0 : (y > 9 ? 1 : y - 8);
      for (int x = 0; x < 19; ++x) {
        const int sx = x < 8 ? 0 : (x > 10 ? 2 : x - 8);
        for (int ch = 0; ch < bytes; ++ch)
          ASSERT_EQ(b.rows[y][x * bytes + ch], picture.At(sx, sy, ch)) << bitCount << " at " << x << "," << y;
      }
    }
  }
}

TEST(ExtendBorderTest, OneBitRowsAndSideBorders) {
  // Row 0: first pixel set, last clear; row 1: first clear, last set; the
  // padding bits of the source rows are set and must not be copied.
  TestPicture picture(11, 2, 1);
  for (uint8_t& b : picture.bytes) b = 0xFF;
  const bool row0[11] = {1, 0, 1, 1, 0, 0, 1, 0, 1, 1, 0};
  const bool row1[11] = {0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1};
  for (int x = 0; x < 11; ++x) {
    picture.SetBit(x, 0, row0[x]);
    picture.SetBit(x, 1, row1[x]);
  }
  Bordered bordered(picture.image);
  ASSERT_EQ(bordered.made, 1);
  const BitmapImage& b = bordered.image;
  EXPECT_EQ(b.width, 27);
  EXPECT_EQ(b.stride, 4);
  for (int y = 0; y < 18; ++y) {
    const bool* row = y < 9 ? row0 : row1;
    for (int x = 0; x < 32; ++x) {
      bool expected = false;
      if (x < 8)
        expected = row[0];
      else if (x < 19)
        expected = row[x - 8];
      else if (x < 27)
        expected = row[10];
      ASSERT_EQ(BitAt(b.rows[y], x), expected) << x << "," << y;
    }
  }
}

TEST(ExtendBorderTest, RefusesPicturesWithoutPixels) {
  struct Case {
    int width, height, bitCount;
  } cases[] = {{0, 5, 8}, {5, 0, 8}, {-1, 5, 24}, {5, 5, 32}, {5, 5, 4}};
  for (const Case& c : cases) {
    uint8_t bytes[256] = {};
    BitmapImage source{};
    source.width = c.width;
    source.height = c.height;
    source.bitCount = c.bitCount;
    source.stride = 20;
    source.imageSize = 20 * (c.height > 0 ? c.height : 0);
    source.pixels = bytes;
    BitmapImage bordered{};
    EXPECT_EQ(cardimage::ExtendBorder(source, bordered), 0);
    free(bordered.rows);
    free(bordered.pixels);
  }
}

}  // namespace
}  // namespace rotatecrop_test
