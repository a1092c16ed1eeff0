// The picture-file module's readers and writers: round trips in every
// depth, row orders, palettes and the readers' rules, and malformed and
// damaged files, which must give a message and never a read outside the
// file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "bmp_files.h"
#include "picture_files.h"
#include "png_files.h"
#include "scratch_folder.h"
#include "whole_file.h"

namespace picturefiles_test {
namespace {

using picturefiles::BmpPicture;
using picturefiles::Picture;
using picturefiles::ReadRules;
using velmora_test::BmpBuilder;
using velmora_test::GreyBmp;

// The carvell tool's rules and the simulated unit's.
constexpr ReadRules kToolRules = {30000, std::int64_t{1} << 30, false};
// In order: the largest side, the largest picture in bytes, and whether 32-bit pixels stay as they
// are; with false they are read as 24 bit.
constexpr ReadRules kUnitRules = {65535, INT64_MAX, true};

// The same arguments give the same picture, so a failure can be repeated. Row padding stays 0;
// only the bytes that hold pixels are filled.
Picture Pattern(int width, int height, int bitCount, std::uint32_t seed) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.bitCount = bitCount;
  picture.stride = picturefiles::RowStride(width, bitCount);
  picture.pixels.assign(static_cast<std::size_t>(picture.stride) * height, 0);
  std::mt19937 random(seed);
  const int rowBytes = (width * bitCount + 7) / 8;
  for (int y = 0; y < height; ++y)
    for (int b = 0; b < rowBytes; ++b)
      picture.pixels[y * picture.stride + b] = static_cast<std::uint8_t>(random());
  // Padding bits of 1-bit rows are not pixels.
  if (bitCount == 1 && width % 8 != 0) {
    // The mask keeps the leftmost width % 8 bits of the last byte: for width 33 that is 0xFF00 >>
    // 1, whose low byte is 0x80, and for width 5 it is 0xF8. At a multiple of 8 it would be 0 and
    // wipe eight real pixels, hence the condition around this loop.
    for (int y = 0; y < height; ++y)
      picture.pixels[y * picture.stride + rowBytes - 1] &= static_cast<std::uint8_t>(0xFF00 >> (width % 8));
  }
  return picture;
}

// Pixels of a row, without padding.
bool SamePixels(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height || a.bitCount != b.bitCount) return false;
  // Strides may differ between the two pictures, so each row is found with its own. Whole bytes
  // are compared first, then the bits left over.
  const int rowBits = a.width * a.bitCount;
  for (int y = 0; y < a.height; ++y) {
    const std::uint8_t* ra = &a.pixels[y * a.stride];
    const std::uint8_t* rb = &b.pixels[y * b.stride];
    if (std::memcmp(ra, rb, rowBits / 8) != 0) return false;
    if (rowBits % 8 != 0) {
      // Five 1-bit pixels give no whole byte and the mask 0xF8, so the three unused bits may
      // differ. Rows of 8 and 24 bit have no bits left over.
      const std::uint8_t mask = static_cast<std::uint8_t>(0xFF00 >> (rowBits % 8));
      if ((ra[rowBits / 8] & mask) != (rb[rowBits / 8] & mask)) return false;
    }
  }
  return true;
}

std::vector<std::uint8_t> FileBytes(const std::string& path) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  // An EXPECT, because the fatal ASSERT macros return without a value and so do not fit a function
  // that returns one. After a failed read the test goes on with whatever bytes holds.
  EXPECT_TRUE(picturefiles::ReadWholeFile(path, std::int64_t{1} << 30, bytes, error)) << error;
  return bytes;
}

// Gives the BMP reader the same signature as the two PNG ones below, so that
// ExpectRobustAgainstDamage takes any of the three. The palette is dropped, and on failure the
// caller's picture stays as it was.
bool DecodeBmpPicture(const std::vector<std::uint8_t>& bytes, Picture& picture, std::string& error) {
  BmpPicture bmp;
  if (!picturefiles::DecodeBmp(bytes, kToolRules, bmp, error)) return false;
  picture = bmp.picture;
  return true;
}

bool DecodePngPicture(const std::vector<std::uint8_t>& bytes, Picture& picture, std::string& error) {
  return picturefiles::DecodePng(bytes, kToolRules, picture, error);
}

bool DecodePngGrey(const std::vector<std::uint8_t>& bytes, Picture& picture, std::string& error) {
  return picturefiles::DecodePngAsGrey(bytes, kToolRules, picture, error);
}

TEST(BmpFilesTest, RoundTripInEveryDepth) {
  velmora_test::ScratchFolder folder;
  for (int bitCount : {24, 8, 1}) {
    // With each of these widths a row ends off a 4-byte boundary in all three depths (3, 15 and 99
    // bytes at 24 bit), so padding is always involved. At 1 bit the last byte holds 1, 5 and 1
    // pixels.
    for (int width : {1, 5, 33}) {
      const Picture picture = Pattern(width, 7, bitCount, width * 31 + bitCount);
      ASSERT_TRUE(picturefiles::WriteBmpFile(picture, folder.File("round.bmp")));
      Picture back;
      std::string error;
      ASSERT_TRUE(DecodeBmpPicture(FileBytes(folder.File("round.bmp")), back, error)) << error;
      EXPECT_TRUE(SamePixels(picture, back)) << bitCount << " bit, width " << width;
    }
  }
}

TEST(BmpFilesTest, TopDownRowsAreTurnedBottomUp) {
  BmpBuilder bottomUp = GreyBmp();
  BmpBuilder topDown = GreyBmp();
  // A negative height marks a BMP whose first stored row is the top one; the picture is still 3
  // rows high.
  topDown.heightField = -3;
  // Stored rows in the opposite order.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) topDown.pixels[y * 4 + x] = bottomUp.pixels[(2 - y) * 4 + x];
  Picture a, b;
  std::string error;
  ASSERT_TRUE(DecodeBmpPicture(bottomUp.Bytes(), a, error)) << error;
  ASSERT_TRUE(DecodeBmpPicture(topDown.Bytes(), b, error)) << error;
  // The whole buffers are compared, not just the pixels, so both row orders must give the same
  // layout.
  EXPECT_EQ(a.pixels, b.pixels);
  EXPECT_EQ(a.pixels[0], 0);  // buffer row 0 is the bottom row
}

// Indices stay indices; the palette comes beside them, with the count the
// header asks for and the count the file holds.
TEST(BmpFilesTest, PaletteIsHandedOverAsStored) {
  struct Case {
    const char* what;
    std::uint32_t colorsUsed;
    int entriesInFile;
    int declared, stored;
  };
  // At 8 bit a count of 0 means the full 256 entries, and 300 is held down to 256. In the last
  // case the header still claims 256, but only 20 entries, 80 bytes, stand before the pixels.
  const Case cases[] = {
      {"whole table", 0, 256, 256, 256},
      {"16 used", 16, 16, 16, 16},
      {"more used than the depth has", 300, 256, 256, 256},
      {"table cut by the pixel offset", 0, 20, 256, 20},
  };
  for (const Case& c : cases) {
    BmpBuilder b = GreyBmp();
    b.colorsUsed = c.colorsUsed;
    b.palette.resize(4 * c.entriesInFile);
    for (int i = 0; i < c.entriesInFile; ++i)
      b.palette[4 * i + 2] = static_cast<std::uint8_t>(255 - i);  // red
    BmpPicture bmp;
    std::string error;
    ASSERT_TRUE(picturefiles::DecodeBmp(b.Bytes(), kToolRules, bmp, error)) << c.what << error;
    EXPECT_EQ(bmp.paletteEntries, c.declared) << c.what;
    EXPECT_EQ(bmp.paletteEntriesStored, c.stored) << c.what;
    // Pixel 5 is the second one of the second row, as a row is 4 bytes; a reader that looked
    // colours up in the palette would not give 11.
    EXPECT_EQ(bmp.picture.pixels[5], 11) << c.what << ": the index as stored";
    // Entry i was given red 255 - i, so the last stored one tells whether the table was read to
    // its end: 240 for 16 entries, 236 for 20.
    EXPECT_EQ(bmp.palette[c.stored - 1].red, 255 - (c.stored - 1)) << c.what;
    // A full table has no entry after its last one to look at.
    if (c.stored < 256) {
      EXPECT_EQ(bmp.palette[c.stored].red, 0) << c.what << ": missing entries are black";
    }
  }
}

// What the rules decide: 32-bit pixels, the largest side and the largest
// picture; a file refused by one caller's rules is read by the other's.
TEST(BmpFilesTest, RulesDecideDepthAndSize) {
  BmpBuilder thirtyTwo;
  thirtyTwo.bitCount = 32;
  thirtyTwo.width = 2;
  thirtyTwo.heightField = 1;
  thirtyTwo.pixels = {1, 2, 3, 0, 4, 5, 6, 0};
  BmpBuilder wide = GreyBmp();
  wide.width = 40000;
  wide.heightField = 1;
  wide.pixels.assign(40000, 7);
  struct Case {
    const char* what;
    BmpBuilder bmp;
    ReadRules rules;
    bool reads;
  };
  // The last case allows sides up to 65535, so the width passes and only the byte limit refuses
  // it: one row of 40000 bytes against 39999.
  const Case cases[] = {
      {"32 bit, tool (as 24 bit)", thirtyTwo, kToolRules, true},
      {"32 bit, unit", thirtyTwo, kUnitRules, true},
      {"40000 wide, tool", wide, kToolRules, false},
      {"40000 wide, unit", wide, kUnitRules, true},
      {"over the byte limit", wide, ReadRules{65535, 39999, false}, false},
  };
  for (const Case& c : cases) {
    BmpPicture bmp;
    std::string error;
    EXPECT_EQ(picturefiles::DecodeBmp(c.bmp.Bytes(), c.rules, bmp, error), c.reads) << c.what;
    // A message must be there exactly when the file is refused; a successful read leaves the
    // string empty.
    EXPECT_EQ(error.empty(), c.reads) << c.what;
  }
  BmpPicture bmp;
  std::string error;
  ASSERT_TRUE(picturefiles::DecodeBmp(thirtyTwo.Bytes(), kUnitRules, bmp, error));
  EXPECT_EQ(bmp.picture.stride, 8);
  EXPECT_EQ(bmp.picture.pixels, thirtyTwo.pixels);
  EXPECT_EQ(bmp.paletteEntries, 0);
  // Decodes into the same bmp again, so the reader must replace what the first call left there,
  // the depth and the pixels included.
  ASSERT_TRUE(picturefiles::DecodeBmp(thirtyTwo.Bytes(), kToolRules, bmp, error));
  EXPECT_EQ(bmp.picture.bitCount, 24);
  // The fourth byte of each pixel is gone: two pixels take 6 bytes, and two zero bytes pad the row
  // to 8.
  EXPECT_EQ(bmp.picture.pixels, std::vector<std::uint8_t>({1, 2, 3, 4, 5, 6, 0, 0}));
}

TEST(BmpFilesTest, MalformedFilesGiveMessages) {
  struct Case {
    const char* what;
    BmpBuilder bmp;
    std::size_t cut;  // bytes kept, 0 for all
  };
  std::vector<Case> cases;
  // The builder is taken by value, so later changes to b do not reach cases already added. b
  // starts afresh from GreyBmp() before each new defect, which keeps the cases independent.
  auto add = [&](const char* what, BmpBuilder b, std::size_t cut = 0) { cases.push_back({what, b, cut}); };
  BmpBuilder b = GreyBmp();
  add("cut in the header", b, 30);
  // The headers take 54 bytes and the palette 256 * 4 = 1024, so 5 of the 12 pixel bytes remain.
  add("cut in the pixels", b, 54 + 1024 + 5);
  b = GreyBmp();
  b.bitCount = 2;
  add("2 bit", b);
  b = GreyBmp();
  b.planes = 2;
  add("2 planes", b);
  b = GreyBmp();
  b.compression = 4;
  add("JPEG inside BMP", b);
  b = GreyBmp();
  b.bitCount = 24;
  // Compression 1 is run-length coding for 8-bit pixels; depth and compression are each known, and
  // only the pair is wrong.
  b.compression = 1;
  add("RLE8 of 24 bit", b);
  b = GreyBmp();
  b.width = 0;
  add("width 0", b);
  b = GreyBmp();
  b.heightField = 0;
  add("height 0", b);
  b = GreyBmp();
  // Above the largest side of both rule sets, 30000 and 65535, since each case must fail under
  // both.
  b.width = 100000;
  add("too wide", b);
  b = GreyBmp();
  // Negating this value overflows 32 bits, so a reader cannot simply flip the sign to get the row
  // count.
  b.heightField = INT32_MIN;
  add("height INT32_MIN", b);
  b = GreyBmp();
  // 900,000,000 bytes of pixels stay below the limits of both rule sets, so the refusal has to
  // come from the few bytes the file really holds.
  b.width = 30000;
  b.heightField = 30000;
  add("huge picture, few bytes", b);
  b = GreyBmp();
  b.pixelOffset = 0xFFFFFFF0u;
  add("offset beyond the file", b);
  b = GreyBmp();
  // Behind the 14-byte file header but before byte 54, where the headers end.
  b.pixelOffset = 20;
  add("offset inside the headers", b);
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes = c.bmp.Bytes();
    if (c.cut != 0) bytes.resize(c.cut);
    for (const ReadRules& rules : {kToolRules, kUnitRules}) {
      BmpPicture bmp;
      std::string error;
      EXPECT_FALSE(picturefiles::DecodeBmp(bytes, rules, bmp, error)) << c.what;
      // A refused file must not leave a half-filled picture behind; bmp is new for each attempt,
      // so leftovers could only come from this call.
      EXPECT_TRUE(bmp.picture.pixels.empty()) << c.what;
      EXPECT_FALSE(error.empty()) << c.what;
    }
  }
}

// Damaged copies of valid files (bytes changed, files cut): the readers
// either decode a consistent picture or give a message.
template <class Decode>
void ExpectRobustAgainstDamage(const std::vector<std::uint8_t>& valid, Decode decode, std::uint32_t seed) {
  // The seed fixes the damage, so a failing trial comes back on the next run. valid must not be
  // empty, as positions are taken modulo its size.
  std::mt19937 random(seed);
  for (int trial = 0; trial < 1500; ++trial) {
    std::vector<std::uint8_t> bytes = valid;
    // One to six changes, about two in three of them within the first 80 bytes. A change may hit a
    // harmless byte or write the value already there, so a damaged copy that still decodes is no
    // error.
    const int changes = 1 + random() % 6;
    for (int k = 0; k < changes; ++k) {
      // Mostly in the headers, where the sizes and offsets are.
      const std::size_t at =
          random() % 3 ? random() % std::min<std::size_t>(bytes.size(), 80) : random() % bytes.size();
      bytes[at] = static_cast<std::uint8_t>(random());
    }
    // About one copy in four is also cut, to anything from 0 bytes to one less than the full size.
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    Picture picture;
    std::string error;
    if (decode(bytes, picture, error)) {
      // Whatever sizes the damaged header gave, the buffer must match them exactly, or code that
      // walks the rows by stride would leave it. The product is formed in size_t because it may
      // not fit an int.
      ASSERT_EQ(picture.pixels.size(), static_cast<std::size_t>(picture.stride) * picture.height);
      ASSERT_EQ(picture.stride, picturefiles::RowStride(picture.width, picture.bitCount));
    } else {
      ASSERT_FALSE(error.empty());
    }
  }
}

TEST(BmpFilesTest, ReaderSurvivesDamagedFiles) {
  velmora_test::ScratchFolder folder;
  for (int bitCount : {24, 8, 1}) {
    ASSERT_TRUE(picturefiles::WriteBmpFile(Pattern(13, 9, bitCount, 5), folder.File("valid.bmp")));
    ExpectRobustAgainstDamage(FileBytes(folder.File("valid.bmp")), DecodeBmpPicture, bitCount);
  }
}

TEST(PngFilesTest, RoundTripAndDamage) {
  velmora_test::ScratchFolder folder;
  if (!picturefiles::PngSupported()) {
    // Without PNG support the writer must still refuse with a message that names the reason; this
    // is checked before the rest is skipped.
    Picture picture;
    std::string error;
    EXPECT_FALSE(picturefiles::WritePngFile(Pattern(4, 4, 8, 1), folder.File("x.png"), error));
    EXPECT_NE(error.find("BMP only"), std::string::npos);
    GTEST_SKIP() << "this build has no PNG support";
  }
  for (int bitCount : {24, 8, 1}) {
    const Picture picture = Pattern(19, 6, bitCount, 77 + bitCount);
    std::string error;
    ASSERT_TRUE(picturefiles::WritePngFile(picture, folder.File("round.png"), error)) << error;
    const std::vector<std::uint8_t> bytes = FileBytes(folder.File("round.png"));
    // The damage is done to copies, so bytes is still the valid file when it is decoded below.
    ExpectRobustAgainstDamage(bytes, DecodePngPicture, 1000 + bitCount);
    ExpectRobustAgainstDamage(bytes, DecodePngGrey, 2000 + bitCount);
    Picture back;
    ASSERT_TRUE(DecodePngPicture(bytes, back, error)) << error;
#ifdef _WIN32
    if (bitCount == 1) {
      // The Windows build's PNG writer has no 1-bit form: grey 0 and 255.
      ASSERT_EQ(back.bitCount, 8);
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
          const bool set = (picture.pixels[y * picture.stride + x / 8] >> (7 - x % 8)) & 1;
          ASSERT_EQ(back.pixels[y * back.stride + x], set ? 255 : 0) << x << "," << y;
        }
      }
      // SamePixels would refuse this pair, because it wants equal depths and back has 8 bits where
      // picture has 1.
      continue;
    }
#endif
    EXPECT_TRUE(SamePixels(picture, back)) << bitCount;
  }
}

// A PNG and a BMP of the same picture decode into the same buffer, and a
// grey PNG read as grey is the picture as stored.
TEST(PngFilesTest, PngAndBmpAgreeOnRowOrder) {
  if (!picturefiles::PngSupported()) GTEST_SKIP() << "this build has no PNG support";
  velmora_test::ScratchFolder folder;
  const Picture picture = Pattern(10, 5, 8, 3);
  std::string error;
  ASSERT_TRUE(picturefiles::WritePngFile(picture, folder.File("a.png"), error));
  ASSERT_TRUE(picturefiles::WriteBmpFile(picture, folder.File("a.bmp")));
  Picture fromPng, fromBmp, asGrey;
  ASSERT_TRUE(DecodePngPicture(FileBytes(folder.File("a.png")), fromPng, error));
  ASSERT_TRUE(DecodeBmpPicture(FileBytes(folder.File("a.bmp")), fromBmp, error));
  ASSERT_TRUE(DecodePngGrey(FileBytes(folder.File("a.png")), asGrey, error)) << error;
  // PNG stores the top row first and BMP usually the bottom one, so equal buffers show that the
  // PNG reader turns the rows round.
  EXPECT_TRUE(SamePixels(fromPng, fromBmp));
  EXPECT_TRUE(SamePixels(asGrey, picture));
}

// Read as grey, colour and 1-bit files become 8-bit grey: a colour picture
// whose channels are equal gives its grey levels, black and white bits 0
// and 255.
TEST(PngFilesTest, ColourAndBitsReadAsGrey) {
  if (!picturefiles::PngSupported()) GTEST_SKIP() << "this build has no PNG support";
  velmora_test::ScratchFolder folder;
  Picture colour = Pattern(6, 4, 24, 9);
  for (int y = 0; y < colour.height; ++y) {
    std::uint8_t* row = &colour.pixels[y * colour.stride];
    // With equal channels the expected grey is the channel value itself, so the test need not know
    // how the reader weighs red, green and blue.
    for (int x = 0; x < colour.width; ++x) row[3 * x + 1] = row[3 * x + 2] = row[3 * x];
  }
  const Picture bits = Pattern(12, 3, 1, 4);
  std::string error;
  ASSERT_TRUE(picturefiles::WritePngFile(colour, folder.File("colour.png"), error));
  ASSERT_TRUE(picturefiles::WritePngFile(bits, folder.File("bits.png"), error));
  Picture grey, greyBits;
  ASSERT_TRUE(DecodePngGrey(FileBytes(folder.File("colour.png")), grey, error)) << error;
  ASSERT_TRUE(DecodePngGrey(FileBytes(folder.File("bits.png")), greyBits, error)) << error;
  ASSERT_EQ(grey.bitCount, 8);
  for (int y = 0; y < colour.height; ++y) {
    for (int x = 0; x < colour.width; ++x) {
      // The first byte of the three stands for the whole pixel, as the loop above made them equal.
      // The strides differ, since grey has one byte per pixel.
      EXPECT_EQ(grey.pixels[y * grey.stride + x], colour.pixels[y * colour.stride + 3 * x]) << x << "," << y;
    }
  }
  for (int y = 0; y < bits.height; ++y) {
    for (int x = 0; x < bits.width; ++x) {
      // The leftmost pixel is the highest bit: x = 9 is in byte 1, shifted down by 6.
      const bool set = (bits.pixels[y * bits.stride + x / 8] >> (7 - x % 8)) & 1;
      EXPECT_EQ(greyBits.pixels[y * greyBits.stride + x], set ? 255 : 0) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace picturefiles_test
