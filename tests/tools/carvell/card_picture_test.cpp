// The carvell tool's pictures for the card image library: what a BMP
// file's palette means (8-bit levels by luma unless the palette is grey,
// set 1-bit pixels bright), and files of no kind the tool reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "card_picture.h"

namespace carvell_tool_test {
namespace {

using velmora_test::BmpBuilder;
using velmora_test::GreyBmp;

TEST(CardPictureTest, PalettesBecomeLevelsAndBrightBits) {
  carvell_tool::Picture picture;
  std::string error;
  // A grey palette keeps the pixels as they are.
  ASSERT_TRUE(carvell_tool::DecodeCardPicture(GreyBmp().Bytes(), picture, error)) << error;
  EXPECT_EQ(picture.pixels[5], 11);

  // An 8-bit picture with a palette that is not grey: levels by luma.
  BmpBuilder colour = GreyBmp();
  for (int i = 0; i < 256; ++i) {
    colour.palette[4 * i + 0] = 0;                               // blue
    colour.palette[4 * i + 1] = 0;                               // green
    colour.palette[4 * i + 2] = static_cast<std::uint8_t>(255);  // red
  }
  ASSERT_TRUE(carvell_tool::DecodeCardPicture(colour.Bytes(), picture, error)) << error;
  for (int x = 0; x < 4; ++x) EXPECT_EQ(picture.pixels[x], (306 * 255 + 512) >> 10);

  // A 1-bit picture whose palette has white first: set bits mean bright.
  BmpBuilder bits;
  bits.bitCount = 1;
  bits.width = 8;
  bits.heightField = bits.height = 1;
  const std::uint8_t palette[8] = {255, 255, 255, 0, 0, 0, 0, 0};
  bits.palette.assign(palette, palette + 8);
  bits.pixels = {0xF0, 0, 0, 0};
  ASSERT_TRUE(carvell_tool::DecodeCardPicture(bits.Bytes(), picture, error)) << error;
  EXPECT_EQ(picture.pixels[0], 0x0F);
}

TEST(CardPictureTest, RefusesWhatCarvellCannotTake) {
  BmpBuilder twoBit;
  twoBit.bitCount = 2;
  twoBit.width = 1;
  twoBit.heightField = 1;
  twoBit.pixels = {1, 2, 3, 0};
  const std::string text = "not a picture";
  for (const std::vector<std::uint8_t>& bytes :
       {twoBit.Bytes(), std::vector<std::uint8_t>(text.begin(), text.end())}) {
    carvell_tool::Picture picture;
    std::string error;
    EXPECT_FALSE(carvell_tool::DecodeCardPicture(bytes, picture, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace carvell_tool_test
