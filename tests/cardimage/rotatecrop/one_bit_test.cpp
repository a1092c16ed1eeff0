// The 1-bit method: fill patterns, card bits copied set and clear, a row
// of 33 pixels, and the output centre's bit.
#include <gtest/gtest.h>

#include "test_pictures.h"

namespace rotatecrop_test {
namespace {

using cardimage::RowSpan;

class OneBitTest : public ::testing::Test {
 protected:
  void TearDown() override { cardimage::analysisState.geometry = cardimage::CardGeometry(); }
};

// A 40 x 40 picture of alternating bit columns; the card covers rows
// 10..29, columns 10..29.
TestPicture Stripes() {
  TestPicture picture(40, 40, 1);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) picture.SetBit(x, y, (x + y) % 3 == 0);
  return picture;
}

TEST_F(OneBitTest, FillPatternsOffTheCardAndSourceBitsOnIt) {
  TestPicture picture = Stripes();
  std::vector<RowSpan> spans(40, RowSpan{10, 29});
  for (unsigned char fill : {0x00, 0xFF, 0xAA}) {
    // 33 x 30 output centred on (20, 20), unturned: columns 4..36 of the
    // source, rows 6..35, so the card's 20 x 20 square lies inside.
    SetGeometry(spans, 20, 20, 33, 30, 10, 29);
    Bordered bordered(picture.image);
    Result result;
    const unsigned char fillColor[3] = {fill, 0x12, 0x34};
    ASSERT_EQ(
        cardimage::RotateCrop1Bit(bordered.image, result.image, 0.0, fillColor, cardimage::kNoDestination),
        1);
    EXPECT_EQ(result.image.bitCount, 1);
    EXPECT_EQ(result.image.stride, 8);  // 33 pixels: 8 bytes
    const int halfW = 16, halfH = 14;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 64; ++x) {  // the whole stride, padding bits included
        const int sx = 20 + x - halfW, sy = 20 + y - halfH;
        const bool onCard = x < 33 && sx >= 10 && sx <= 29 && sy >= 10 && sy <= 29;
        const bool expected = onCard ? (sx + sy) % 3 == 0 : ((fill << (x % 8)) & 0x80) != 0;
        ASSERT_EQ(BitAt(result.Row(y), x), expected) << "fill " << int(fill) << " at " << x << "," << y;
      }
    }
  }
}

// The centre pixel of a 21-pixel row (halfW = 10) is bit 2 of byte 1.
TEST_F(OneBitTest, OutputCentreBit) {
  TestPicture picture(30, 30, 1);
  picture.SetBit(15, 15, true);
  std::vector<RowSpan> spans(30, RowSpan{0, 29});
  SetGeometry(spans, 15, 15, 21, 1, 0, 29);
  Bordered bordered(picture.image);
  Result result;
  const unsigned char fill[3] = {0, 0, 0};
  ASSERT_EQ(cardimage::RotateCrop1Bit(bordered.image, result.image, 0.0, fill, cardimage::kNoDestination), 1);
  EXPECT_EQ(result.Row(0)[0], 0x00);
  EXPECT_EQ(result.Row(0)[1], 0x20);
  EXPECT_EQ(result.Row(0)[2], 0x00);
}

}  // namespace
}  // namespace rotatecrop_test
