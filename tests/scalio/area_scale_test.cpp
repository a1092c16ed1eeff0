// The area-averaging results: hand-computed cases, simple oracles (block
// means, uniform pictures, one channel at a time) and the fast two-thirds
// path against the general one.
#include <gtest/gtest.h>

#include <vector>

#include "Scalio.h"
#include "area_scale.h"
#include "picture_layout.h"
#include "scalio_test_picture.h"

namespace {

using scalio_test::TestPicture;

// A helper that returns a value cannot use ASSERT_TRUE, which needs a void function. A picture
// that DescribePicture refuses is therefore recorded as a failure, and the test runs on with
// whatever the layout then holds.
scalio::PictureLayout Layout(TestPicture& picture) {
  scalio::PictureLayout layout{};
  EXPECT_TRUE(scalio::DescribePicture(&picture.record, &layout));
  return layout;
}

// Copies the pixel bytes of one row and leaves out its padding. Destination padding still holds
// the guard value, so comparing whole strides with expected pixels would fail: a 2-pixel 8-bit row
// has a stride of 4, of which 2 bytes are returned.
std::vector<unsigned char> Row(TestPicture& picture, int y) {
  const int rowBytes = picture.record.width * (picture.record.bitCount / 8);
  return std::vector<unsigned char>(picture.Pixel(0, y), picture.Pixel(0, y) + rowBytes);
}

// Runs the public entry point on a picture one row high. Both heights are 1, so only the
// horizontal weights affect the result. The input's length is the source width, so it must not be
// empty.
std::vector<unsigned char> ScaleOneRow(const std::vector<unsigned char>& in, int outWidth) {
  TestPicture source(static_cast<int>(in.size()), 1, 8);
  std::copy(in.begin(), in.end(), source.Pixel(0, 0));
  TestPicture destination(outWidth, 1, 8);
  EXPECT_EQ(ScalioFileMode(&source.record, &destination.record, 1), 1);
  return Row(destination, 0);
}

TEST(AreaScale, TwoThirdsOfThreeByThreeWeighsFourTwoTwoOne) {
  struct Case {
    int x, y, value;
    std::vector<unsigned char> expected;  // the 2 x 2 result, row by row
  };
  // A single non-zero pixel: its weight in each destination pixel is the
  // product of 2 (fully under it) or 1 (half under it) on each axis, of 9.
  const std::vector<Case> cases = {
      {0, 0, 255, {113, 0, 0, 0}},    // 4 x 255 / 9 = 113.3
      {1, 1, 255, {28, 28, 28, 28}},  // 255 / 9 = 28.3
      {1, 0, 9, {2, 2, 0, 0}},        // 2 x 9 / 9
      {2, 2, 2, {0, 0, 0, 1}},        // 8 / 9 rounds up
      {1, 1, 5, {1, 1, 1, 1}},        // 5 / 9 rounds up
      {1, 1, 4, {0, 0, 0, 0}},        // 4 / 9 rounds down
      {0, 2, 100, {0, 0, 44, 0}},     // 4 x 100 / 9 = 44.4
  };
  // Each case gets fresh pictures, so nothing carries over from one to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << "=" << c.value);
    TestPicture source(3, 3, 8);
    // A new picture is filled with the guard value, not zero, so the pixels have to be cleared
    // before one is set. The fill stops at the width and leaves the fourth byte of each row at
    // 0xA5; a scaler that took padding for a pixel would give wrong sums.
    for (int y = 0; y < 3; ++y) std::fill(source.Pixel(0, y), source.Pixel(3, y), 0);
    *source.Pixel(c.x, c.y) = static_cast<unsigned char>(c.value);
    TestPicture destination(2, 2, 8);
    ASSERT_EQ(ScalioFileMode(&source.record, &destination.record, 1), 1);
    std::vector<unsigned char> result = Row(destination, 0);
    const std::vector<unsigned char> second = Row(destination, 1);
    // Joins the two rows without their padding, to match the order of expected: top left, top
    // right, bottom left, bottom right.
    result.insert(result.end(), second.begin(), second.end());
    EXPECT_EQ(result, c.expected);
  }
}

TEST(AreaScale, OneRowByCoverage) {
  struct Case {
    std::vector<unsigned char> in;
    int outWidth;
    std::vector<unsigned char> expected;
  };
  // For 5 to 3, cut each source pixel into 3 units and each destination pixel spans 5 of them. The
  // middle one takes 1, 3 and 1 units: (100 + 3 x 200 + 50) / 5 = 150. For 2 to 5 the middle pixel
  // takes one unit of each source pixel: (10 + 21) / 2 = 15.5, which rounds up to 16.
  const std::vector<Case> cases = {
      // 5 to 3: a destination pixel covers 5/3 source pixels; weights 3,2 / 1,3,1 / 2,3 of 5.
      {{0, 100, 200, 50, 250}, 3, {40, 150, 170}},
      {{1, 2, 0, 0, 0}, 3, {1, 0, 0}},  // 7/5 and 2/5
      // 2 to 1: the mean, a half rounds up.
      {{1, 2}, 1, {2}},
      {{1, 1}, 1, {1}},
      // 2 to 5: enlarging repeats a pixel; the middle one straddles both.
      {{10, 21}, 5, {10, 10, 16, 21, 21}},
      // same size: a copy
      {{7, 0, 255, 3}, 4, {7, 0, 255, 3}},
      // everything to one pixel
      {{0, 255, 255, 0, 255, 0, 0}, 1, {109}},  // 765 / 7 = 109.3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.size() << " to " << c.outWidth);
    EXPECT_EQ(ScaleOneRow(c.in, c.outWidth), c.expected);
  }
}

TEST(AreaScale, HalvingIsTheRoundedMeanOfEachBlock) {
  TestPicture source(64, 38, 8);
  source.FillRandom(11);
  TestPicture destination(32, 19, 8);
  ASSERT_EQ(ScalioFileMode(&source.record, &destination.record, 1), 1);
  for (int y = 0; y < 19; ++y) {
    for (int x = 0; x < 32; ++x) {
      const int sum = *source.Pixel(2 * x, 2 * y) + *source.Pixel(2 * x + 1, 2 * y) +
                      *source.Pixel(2 * x, 2 * y + 1) + *source.Pixel(2 * x + 1, 2 * y + 1);
      // Adding 2 before dividing by 4 rounds a half up. The rounding happens once, over all four
      // pixels: a block 0, 1, 0, 0 gives (1 + 2) / 4 = 0, whereas rounding each row's mean first
      // and then the mean of the rows would give 1.
      ASSERT_EQ(*destination.Pixel(x, y), (sum + 2) / 4) << x << "," << y;
    }
  }
}

TEST(AreaScale, UniformPicturesStayUniform) {
  struct Size {
    int sourceWidth, sourceHeight, width, height, bitCount;
  };
  // The sizes include an exact 3 to 2 reduction, one that just misses it, enlargements from 7 x 5
  // and from a single pixel, and a reduction of 600 pixels to one.
  const std::vector<Size> sizes = {
      {1650, 1050, 1100, 700, 8}, {1001, 13, 667, 8, 8}, {7, 5, 23, 17, 8},
      {1, 1, 9, 4, 24},           {97, 61, 64, 40, 24},  {300, 2, 1, 1, 8},
  };
  for (const Size& s : sizes) {
    // The end values show rounding errors best: weights that add up to too little turn 255 into
    // 254, and a result that passes 255 wraps round to 0 when stored in a byte.
    for (int value : {0, 1, 254, 255}) {
      SCOPED_TRACE(testing::Message() << s.sourceWidth << "x" << s.sourceHeight << " to " << s.width << "x"
                                      << s.height << " depth " << s.bitCount << " value " << value);
      TestPicture source(s.sourceWidth, s.sourceHeight, s.bitCount);
      for (int y = 0; y < s.sourceHeight; ++y) {
        // The same value goes into every channel of a 24-bit picture, so the expected row can be
        // built byte by byte whatever the depth.
        std::fill(source.Pixel(0, y), source.Pixel(s.sourceWidth, y), value);
      }
      TestPicture destination(s.width, s.height, s.bitCount);
      ASSERT_EQ(ScalioFileMode(&source.record, &destination.record, 1), 1);
      for (int y = 0; y < s.height; ++y) {
        const std::vector<unsigned char> row = Row(destination, y);
        ASSERT_EQ(row, std::vector<unsigned char>(row.size(), value)) << "row " << y;
      }
    }
  }
}

TEST(AreaScale, LargeWeightTotalsDoNotOverflow) {
  // 4200 x 4201 to 4199 x 4200 share no factor on either axis: one pixel's
  // weights add up to 4200 x 4201, and 255 times that exceeds 32 bits.
  // A black source column 2100 lies half under destination column 2099
  // (2100 of 4200 units) and half under 2100 (2099 of 4200 units).
  TestPicture source(4200, 4201, 8);
  // 4200 is a multiple of 4, so the rows have no padding and this fill sets pixels only. With
  // white everywhere the sum reaches 255 x 4200 x 4201 = 4499271000, above the 32-bit limit of
  // 4294967295.
  std::fill(source.record.pixels, source.record.pixels + source.record.imageSize, 255);
  for (int y = 0; y < 4201; ++y) *source.Pixel(2100, y) = 0;
  TestPicture destination(4199, 4200, 8);
  ASSERT_EQ(ScalioFileMode(&source.record, &destination.record, 1), 1);
  // All source rows are alike, so the first, a middle and the last destination row must give the
  // same values.
  for (int y : {0, 2100, 4199}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(*destination.Pixel(0, y), 255);
    EXPECT_EQ(*destination.Pixel(2098, y), 255);
    EXPECT_EQ(*destination.Pixel(2099, y), 128);  // 255 x 2100 / 4200, a half rounded up
    EXPECT_EQ(*destination.Pixel(2100, y), 128);  // 255 x 2101 / 4200 = 127.56
    EXPECT_EQ(*destination.Pixel(2101, y), 255);
    EXPECT_EQ(*destination.Pixel(4198, y), 255);
  }
  EXPECT_TRUE(destination.GuardsIntact());
}

// The oracle is the 8-bit scaler: each channel, copied into a grey picture of its own, must scale
// to the same bytes as it does inside the colour picture. Neither 31 to 20 nor 22 to 14 is exactly
// 3 to 2.
TEST(AreaScale, ColourChannelsAreScaledApart) {
  const int width = 31, height = 22, outWidth = 20, outHeight = 14;
  TestPicture colour(width, height, 24);
  colour.FillRandom(21);
  TestPicture colourOut(outWidth, outHeight, 24);
  ASSERT_EQ(ScalioFileMode(&colour.record, &colourOut.record, 1), 1);
  for (int c = 0; c < 3; ++c) {
    SCOPED_TRACE(c);
    TestPicture grey(width, height, 8);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) *grey.Pixel(x, y) = colour.Pixel(x, y)[c];
    }
    TestPicture greyOut(outWidth, outHeight, 8);
    ASSERT_EQ(ScalioFileMode(&grey.record, &greyOut.record, 1), 1);
    for (int y = 0; y < outHeight; ++y) {
      for (int x = 0; x < outWidth; ++x) {
        ASSERT_EQ(colourOut.Pixel(x, y)[c], *greyOut.Pixel(x, y)) << x << "," << y;
      }
    }
  }
}

// Calls both scalers directly, so it is certain which one filled which picture. Every width and
// height listed is a multiple of 3, so the integer sizes s.width * 2 / 3 and s.height * 2 / 3 are
// exact.
TEST(AreaScale, TwoThirdsFastPathMatchesTheGeneralScaler) {
  struct Size {
    int width, height, bitCount;
  };
  for (const Size& s : std::vector<Size>{{1650, 1050, 8}, {9, 3, 8}, {1002, 6, 24}, {3, 9, 24}}) {
    SCOPED_TRACE(testing::Message() << s.width << "x" << s.height << " depth " << s.bitCount);
    TestPicture source(s.width, s.height, s.bitCount);
    source.FillRandom(s.width);
    TestPicture fast(s.width * 2 / 3, s.height * 2 / 3, s.bitCount);
    TestPicture general(s.width * 2 / 3, s.height * 2 / 3, s.bitCount);
    const scalio::PictureLayout from = Layout(source);
    ASSERT_TRUE(scalio::IsThreeHalves(from, Layout(fast)));
    ASSERT_TRUE(scalio::ScaleByAreaThreeHalves(from, Layout(fast)));
    ASSERT_TRUE(scalio::ScaleByArea(from, Layout(general)));
    // Compares the whole buffers, not just the pixels. Both start out filled with the guard value,
    // so a write into row padding or a guard zone by only one of the scalers also shows up here.
    EXPECT_EQ(fast.storage, general.storage);
  }
}

TEST(AreaScale, FastPathOnlyForExactThreeHalves) {
  struct Size {
    int sourceWidth, sourceHeight, width, height;
    bool threeHalves;
  };
  // Both axes must be exact. 1001 to 667 gives 2 x 1001 = 2002 against 3 x 667 = 2001, and 7 to 4
  // gives 14 against 12; a check by truncating division, 1001 x 2 / 3 = 667 or 7 x 2 / 3 = 4,
  // would accept both. In the last case the width fits but the height is halved.
  for (const Size& s : std::vector<Size>{{9, 6, 6, 4, true},
                                         {1001, 6, 667, 4, false},
                                         {9, 7, 6, 4, false},
                                         {6, 6, 4, 4, true},
                                         {12, 12, 8, 6, false}}) {
    TestPicture source(s.sourceWidth, s.sourceHeight, 8);
    TestPicture destination(s.width, s.height, 8);
    EXPECT_EQ(scalio::IsThreeHalves(Layout(source), Layout(destination)), s.threeHalves)
        << s.sourceWidth << "x" << s.sourceHeight;
  }
}

}  // namespace
