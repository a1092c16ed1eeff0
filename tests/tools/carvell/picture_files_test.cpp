// The carvell tool's picture readers and writers: round trips in every
// depth, row orders and palettes, and malformed files, which must give a
// message and never a read outside the file.
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bmp_files.h"
#include "loaded_picture.h"
#include "png_files.h"

namespace carvell_tool_test {
namespace {

using carvell_tool::LoadedPicture;

// Fills the rows with pseudo-random bytes and leaves the padding bytes zero. The C++ standard
// fixes the sequence of mt19937, so a seed gives the same picture on every platform.
LoadedPicture Pattern(int width, int height, int bitCount, uint32_t seed) {
  LoadedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bitCount = bitCount;
  picture.stride = carvell_tool::PictureStride(width, bitCount);
  picture.pixels.assign(static_cast<size_t>(picture.stride) * height, 0);
  std::mt19937 random(seed);
  // Rounded up to whole bytes: 33 pixels of 1 bit take 5 bytes, of which the last holds a single
  // pixel.
  const int rowBytes = (width * bitCount + 7) / 8;
  for (int y = 0; y < height; ++y)
    for (int b = 0; b < rowBytes; ++b)
      picture.pixels[y * picture.stride + b] = static_cast<uint8_t>(random());
  // Padding bits of 1-bit rows are not pixels.
  if (bitCount == 1 && width % 8 != 0) {
    // Keeps the leftmost width % 8 bits: for width 33, 0xFF00 >> 1 is 0x7F80, cut to 0x80. A width
    // divisible by 8 must stay out, because its mask would be cut to 0 and wipe eight real pixels.
    for (int y = 0; y < height; ++y)
      picture.pixels[y * picture.stride + rowBytes - 1] &= static_cast<uint8_t>(0xFF00 >> (width % 8));
  }
  return picture;
}

// Pixels of a row, without padding.
bool SamePixels(const LoadedPicture& a, const LoadedPicture& b) {
  // The sizes must match before the rows are read, since the loop takes its row count and row
  // length from a alone. The strides may differ; each picture is walked with its own.
  if (a.width != b.width || a.height != b.height || a.bitCount != b.bitCount) return false;
  const int rowBits = a.width * a.bitCount;
  for (int y = 0; y < a.height; ++y) {
    const uint8_t* ra = &a.pixels[y * a.stride];
    const uint8_t* rb = &b.pixels[y * b.stride];
    // Whole bytes first, then the bits left over. A row of 13 pixels of 1 bit compares one byte
    // here and five bits under the mask 0xF8 below.
    if (memcmp(ra, rb, rowBits / 8) != 0) return false;
    if (rowBits % 8 != 0) {
      const uint8_t mask = static_cast<uint8_t>(0xFF00 >> (rowBits % 8));
      if ((ra[rowBits / 8] & mask) != (rb[rowBits / 8] & mask)) return false;
    }
  }
  return true;
}

// A function that returns a value cannot use ASSERT_TRUE, so a failed read is recorded and the
// test goes on with whatever bytes holds.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_TRUE(carvell_tool::ReadWholeFile(path, bytes, error)) << error;
  return bytes;
}

class PictureFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() /
        (std::string("carvell-files-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // An earlier run that was stopped may have left its folder, and its files must not pass for
    // this run's output.
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  std::filesystem::path folder_;
};

TEST_F(PictureFilesTest, BmpRoundTripInEveryDepth) {
  // None of these row lengths is a multiple of four bytes (3, 15 and 99 at 24 bit; 1, 5 and 33 at
  // 8 bit; 1, 1 and 5 at 1 bit), so every case exercises the row padding of BMP.
  for (int bitCount : {24, 8, 1}) {
    for (int width : {1, 5, 33}) {
      const LoadedPicture picture = Pattern(width, 7, bitCount, width * 31 + bitCount);
      ASSERT_TRUE(carvell_tool::WriteBmpFile(picture, Path("round.bmp")));
      LoadedPicture back;
      std::string error;
      ASSERT_TRUE(carvell_tool::DecodeBmp(FileBytes(Path("round.bmp")), back, error)) << error;
      EXPECT_TRUE(SamePixels(picture, back)) << bitCount << " bit, width " << width;
    }
  }
}

// Header fields of a small BMP in memory, for building variants.
struct BmpBuilder {
  int width = 4, height = 3, bitCount = 8;
  // This value goes into the file; height does not. A test can therefore declare a negative or
  // impossible height without touching the stored pixels.
  int32_t heightField = 3;
  // A pixelOffset of 0 means that Bytes() works it out from the palette; another value is written
  // as given, even a wrong one.
  uint32_t compression = 0, colorsUsed = 0, pixelOffset = 0;
  std::vector<uint8_t> palette;  // 4 bytes an entry
  std::vector<uint8_t> pixels;   // as stored

  // Lowest byte first, as BMP stores its numbers: 2834 in four bytes becomes 12 0B 00 00 in
  // hexadecimal.
  static void Put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<uint8_t>(value >> (8 * k)));
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out;
    // 54 is the 14-byte file header plus the 40-byte info header. With 256 palette entries of 4
    // bytes the pixels start at 1078.
    const uint32_t offset = pixelOffset != 0 ? pixelOffset : static_cast<uint32_t>(54 + palette.size());
    out.push_back('B');
    out.push_back('M');
    Put(out, static_cast<uint32_t>(offset + pixels.size()), 4);
    Put(out, 0, 4);
    Put(out, offset, 4);
    Put(out, 40, 4);
    Put(out, static_cast<uint32_t>(width), 4);
    // The cast keeps the bit pattern of a negative height: -3 is written as 0xFFFFFFFD.
    Put(out, static_cast<uint32_t>(heightField), 4);
    Put(out, 1, 2);
    Put(out, static_cast<uint32_t>(bitCount), 2);
    Put(out, compression, 4);
    Put(out, static_cast<uint32_t>(pixels.size()), 4);
    Put(out, 2834, 4);
    Put(out, 2834, 4);
    Put(out, colorsUsed, 4);
    Put(out, 0, 4);
    out.insert(out.end(), palette.begin(), palette.end());
    // A declared offset beyond the headers is padded to (small ones only).
    while (out.size() < offset && offset < 4096) out.push_back(0);
    // With an offset of 4096 or more, or one inside the headers, no padding was added: the pixels
    // follow the palette directly and the header's offset disagrees with the layout, which the
    // malformed cases below use.
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
  }
};

// The valid file that the other tests alter field by field. Its rows hold 0 to 3, 10 to 13 and 20
// to 23, so a swapped row or column is visible, and four 8-bit pixels need no row padding.
BmpBuilder GreyBmp() {
  BmpBuilder b;
  for (int i = 0; i < 256; ++i) {
    const uint8_t e[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), 0};
    b.palette.insert(b.palette.end(), e, e + 4);
  }
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) b.pixels.push_back(static_cast<uint8_t>(10 * y + x));
  return b;
}

TEST(BmpDecodeTest, TopDownRowsAreTurnedBottomUp) {
  BmpBuilder bottomUp = GreyBmp();
  BmpBuilder topDown = GreyBmp();
  // A negative height marks a BMP whose first stored row is the top one.
  topDown.heightField = -3;
  // Stored rows in the opposite order.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) topDown.pixels[y * 4 + x] = bottomUp.pixels[(2 - y) * 4 + x];
  LoadedPicture a, b;
  std::string error;
  ASSERT_TRUE(carvell_tool::DecodeBmp(bottomUp.Bytes(), a, error)) << error;
  ASSERT_TRUE(carvell_tool::DecodeBmp(topDown.Bytes(), b, error)) << error;
  // Whole buffers can be compared because rows of four bytes have no padding.
  EXPECT_EQ(a.pixels, b.pixels);
  // Equality alone would also hold if both pictures came out upside down; this fixes the
  // direction.
  EXPECT_EQ(a.pixels[0], 0);  // buffer row 0 is the bottom row
}

TEST(BmpDecodeTest, PalettesBecomeLevelsAndBrightBits) {
  // An 8-bit picture with a palette that is not grey: levels by luma.
  BmpBuilder colour = GreyBmp();
  for (int i = 0; i < 256; ++i) {
    colour.palette[4 * i + 0] = 0;                          // blue
    colour.palette[4 * i + 1] = 0;                          // green
    colour.palette[4 * i + 2] = static_cast<uint8_t>(255);  // red
  }
  LoadedPicture picture;
  std::string error;
  ASSERT_TRUE(carvell_tool::DecodeBmp(colour.Bytes(), picture, error)) << error;
  // Red alone, weighted in 1024ths and rounded: 78030 + 512 = 78542, shifted right by 10, is 76.
  for (int x = 0; x < 4; ++x) EXPECT_EQ(picture.pixels[x], (306 * 255 + 512) >> 10);

  // A 1-bit picture whose palette has white first: set bits mean bright.
  BmpBuilder bits;
  bits.bitCount = 1;
  bits.width = 8;
  bits.heightField = bits.height = 1;
  const uint8_t palette[8] = {255, 255, 255, 0, 0, 0, 0, 0};
  bits.palette.assign(palette, palette + 8);
  bits.pixels = {0xF0, 0, 0, 0};
  ASSERT_TRUE(carvell_tool::DecodeBmp(bits.Bytes(), picture, error)) << error;
  // Index 1 is black here, so the four set bits on the left are dark. The decoder has to flip the
  // byte for a set bit to mean bright.
  EXPECT_EQ(picture.pixels[0], 0x0F);
}

TEST(BmpDecodeTest, MalformedFilesGiveMessages) {
  struct Case {
    const char* what;
    BmpBuilder bmp;
    size_t cut;  // bytes kept, 0 for all
  };
  std::vector<Case> cases;
  // The builder is taken by value, so b can be reset and changed for the next case without
  // altering those already stored.
  auto add = [&](const char* what, BmpBuilder b, size_t cut = 0) { cases.push_back({what, b, cut}); };
  BmpBuilder b = GreyBmp();
  add("cut in the header", b, 30);
  // Headers and palette are complete, but only 5 of the 12 pixel bytes remain.
  add("cut in the pixels", b, 54 + 1024 + 5);
  b = GreyBmp();
  b.bitCount = 4;
  add("4 bit", b);
  b = GreyBmp();
  b.bitCount = 32;
  add("32 bit", b);
  b = GreyBmp();
  b.compression = 1;
  add("RLE", b);
  b = GreyBmp();
  b.width = 0;
  add("width 0", b);
  b = GreyBmp();
  b.heightField = 0;
  add("height 0", b);
  b = GreyBmp();
  b.width = 100000;
  add("too wide", b);
  b = GreyBmp();
  // The positive counterpart of INT32_MIN does not fit in an int32_t, so turning a top-down height
  // positive would overflow.
  b.heightField = INT32_MIN;
  add("height INT32_MIN", b);
  b = GreyBmp();
  // Each side alone is smaller than the refused width of 100000, but together they ask for 900
  // million bytes from a file that carries 12.
  b.width = 30000;
  b.heightField = 30000;
  add("huge picture, few bytes", b);
  b = GreyBmp();
  b.pixelOffset = 0xFFFFFFF0u;
  add("offset beyond the file", b);
  b = GreyBmp();
  // The headers end at byte 54, so an offset of 20 would take header fields for pixels.
  b.pixelOffset = 20;
  add("offset inside the headers", b);
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = c.bmp.Bytes();
    if (c.cut != 0) bytes.resize(c.cut);
    LoadedPicture picture;
    std::string error;
    EXPECT_FALSE(carvell_tool::DecodeBmp(bytes, picture, error)) << c.what;
    // A refusal must leave no partly filled picture behind for a caller to use by mistake.
    EXPECT_TRUE(picture.pixels.empty()) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// Damaged copies of valid files (bytes changed, files cut): the readers
// either decode a consistent picture or give a message.
template <class Decode>
void ExpectRobustAgainstDamage(const std::vector<uint8_t>& valid, Decode decode, uint32_t seed) {
  // The fixed seed repeats the same damage in every run, so a failing trial can be reproduced.
  std::mt19937 random(seed);
  for (int trial = 0; trial < 1500; ++trial) {
    std::vector<uint8_t> bytes = valid;
    const int changes = 1 + random() % 6;
    for (int k = 0; k < changes; ++k) {
      // Mostly in the headers, where the sizes and offsets are.
      const size_t at =
          random() % 3 ? random() % std::min<size_t>(bytes.size(), 80) : random() % bytes.size();
      // Two changes in three fall within the first 80 bytes. The new value may equal the old one
      // or hit only a pixel, so a trial can still decode properly and success has to be accepted.
      bytes[at] = static_cast<uint8_t>(random());
    }
    // One trial in four is also cut, to anything from 0 bytes to one less than the full length, so
    // the reader meets empty input too.
    if (random() % 4 == 0) bytes.resize(random() % bytes.size());
    LoadedPicture picture;
    std::string error;
    if (decode(bytes, picture, error)) {
      // The pixels themselves cannot be predicted after damage. What must hold is that the buffer
      // fits the declared size, since code that walks the rows relies on it.
      ASSERT_EQ(picture.pixels.size(), static_cast<size_t>(picture.stride) * picture.height);
      ASSERT_EQ(picture.stride, carvell_tool::PictureStride(picture.width, picture.bitCount));
    } else {
      // A failed ASSERT leaves this helper only: the remaining trials are dropped, and the calling
      // test goes on with its next depth.
      ASSERT_FALSE(error.empty());
    }
  }
}

TEST_F(PictureFilesTest, BmpReaderSurvivesDamagedFiles) {
  for (int bitCount : {24, 8, 1}) {
    ASSERT_TRUE(carvell_tool::WriteBmpFile(Pattern(13, 9, bitCount, 5), Path("valid.bmp")));
    ExpectRobustAgainstDamage(FileBytes(Path("valid.bmp")), carvell_tool::DecodeBmp, bitCount);
  }
}

TEST_F(PictureFilesTest, PngRoundTripAndDamage) {
  if (!carvell_tool::PngSupported()) {
    LoadedPicture picture;
    std::string error;
    // Without PNG support, writing must fail with a message that says so; the skip comes only
    // after that has been checked.
    EXPECT_FALSE(carvell_tool::WritePngFile(Pattern(4, 4, 8, 1), Path("x.png"), error));
    EXPECT_NE(error.find("BMP only"), std::string::npos);
    GTEST_SKIP() << "this build has no PNG support";
  }
  for (int bitCount : {24, 8, 1}) {
    const LoadedPicture picture = Pattern(19, 6, bitCount, 77 + bitCount);
    std::string error;
    ASSERT_TRUE(carvell_tool::WritePngFile(picture, Path("round.png"), error)) << error;
    const std::vector<uint8_t> bytes = FileBytes(Path("round.png"));
    LoadedPicture back;
    ASSERT_TRUE(carvell_tool::DecodePng(bytes, back, error)) << error;
    EXPECT_TRUE(SamePixels(picture, back)) << bitCount;
    // Damages the file just proved readable, so that a refusal comes from the damage and not from
    // the starting file.
    ExpectRobustAgainstDamage(bytes, carvell_tool::DecodePng, 1000 + bitCount);
  }
}

// A PNG and a BMP of the same picture decode into the same buffer.
TEST_F(PictureFilesTest, PngAndBmpAgreeOnRowOrder) {
  if (!carvell_tool::PngSupported()) GTEST_SKIP() << "this build has no PNG support";
  // PNG stores the top row first and BMP usually the bottom one. Random rows differ from one
  // another, so a reader and writer that both forgot to turn them would pass a round trip but fail
  // here.
  const LoadedPicture picture = Pattern(10, 5, 8, 3);
  std::string error;
  ASSERT_TRUE(carvell_tool::WritePngFile(picture, Path("a.png"), error));
  ASSERT_TRUE(carvell_tool::WriteBmpFile(picture, Path("a.bmp")));
  LoadedPicture fromPng, fromBmp;
  ASSERT_TRUE(carvell_tool::DecodePng(FileBytes(Path("a.png")), fromPng, error));
  ASSERT_TRUE(carvell_tool::DecodeBmp(FileBytes(Path("a.bmp")), fromBmp, error));
  EXPECT_TRUE(SamePixels(fromPng, fromBmp));
}

}  // namespace
}  // namespace carvell_tool_test
