// The bitmap record and the BMP writer: strides, the row table, and the
// files' sizes and header bytes worked out by hand.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "image/bitmap_stride.h"
#include "image/wrap_pixel_buffer.h"
#include "image/write_bitmap_file.h"

namespace {

using namespace cardimage;

// A file that cannot be opened gives an empty vector, the same result as a file without bytes.
std::vector<unsigned char> ReadFile(const std::string& name) {
  std::vector<unsigned char> bytes;
  // Binary mode matters: in text mode some platforms translate line ends, which would change both
  // the size and the bytes being compared.
  FILE* f = fopen(name.c_str(), "rb");
  if (f == nullptr) return bytes;
  // An int is needed so that EOF stays distinct from the byte 0xFF, which occurs in the colour
  // tables.
  int c;
  while ((c = fgetc(f)) != EOF) bytes.push_back(static_cast<unsigned char>(c));
  fclose(f);
  return bytes;
}

// Reads a little-endian number by starting at its highest byte: the bytes 42 4D become 0x4D, then
// 0x4D42. Going through at() makes an offset beyond the file throw instead of reading outside the
// vector.
uint32_t Field(const std::vector<unsigned char>& b, size_t at, int size) {
  uint32_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | b.at(at + i);
  return v;
}

TEST(StrideTest, RowSizesOfTheThreeDepths) {
  struct Case {
    int width, bitCount, stride;
  };
  // Rows are padded to a multiple of four bytes. Five 24-bit pixels take 15 bytes and become 16;
  // 33 one-bit pixels need a second group of 32 bits and become 8. Width 0 is valid and gives 0.
  const Case cases[] = {{5, 24, 16}, {3, 24, 12}, {1, 24, 4}, {5, 8, 8}, {4, 8, 4},
                        {0, 8, 0},   {33, 1, 8},  {32, 1, 4}, {1, 1, 4}, {0, 1, 0}};
  for (const Case& c : cases) {
    // Starting from -1 shows that the zero strides are really written.
    int stride = -1;
    ASSERT_TRUE(ComputeStride(c.width, c.bitCount, &stride));
    EXPECT_EQ(stride, c.stride) << c.width << " x " << c.bitCount;
  }
  int stride = 0;
  EXPECT_FALSE(ComputeStride(5, 32, &stride));
  EXPECT_FALSE(ComputeStride(-1, 8, &stride));
  // 800000000 pixels of 3 bytes are 2.4e9 bytes, above the int limit of 2147483647.
  EXPECT_FALSE(ComputeStride(800000000, 24, &stride));  // beyond int
}

TEST(WrapPixelBufferTest, RowTableStepsByStride) {
  std::vector<unsigned char> pixels(16 * 3);
  BitmapImage image{};
  ASSERT_TRUE(WrapPixelBuffer(pixels.data(), 5, 3, 24, &image));
  EXPECT_EQ(image.stride, 16);
  EXPECT_EQ(image.imageSize, 48);
  EXPECT_EQ(image.pixels, pixels.data());
  // The rows point into the caller's buffer, not into a copy, so the pixels must outlive the
  // image.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(image.rows[k], pixels.data() + 16 * k);
  // The row table is a separate allocation that the caller releases with free(); the pixels still
  // belong to the vector.
  free(image.rows);
}

TEST(WrapPixelBufferTest, BadDescriptionsAllocateNothing) {
  unsigned char pixel[4] = {};
  struct Case {
    int width, height, bitCount;
  };
  // The last case has a stride of 120000, which fits an int, but 120000 * 40000 = 4.8e9 does not,
  // so the image size needs its own overflow check.
  const Case cases[] = {{5, 2, 32}, {5, 2, 4}, {5, -1, 8}, {-5, 2, 8}, {40000, 40000, 24}};
  for (const Case& c : cases) {
    BitmapImage image{};
    EXPECT_FALSE(WrapPixelBuffer(pixel, c.width, c.height, c.bitCount, &image));
    EXPECT_EQ(image.rows, nullptr);
    EXPECT_EQ(image.width, c.width);  // what was set before the failure stays
  }
  BitmapImage empty{};
  // Height 0 is a success, unlike the negative height above, so the caller again has a table to
  // release.
  ASSERT_TRUE(WrapPixelBuffer(pixel, 5, 0, 8, &empty));
  EXPECT_EQ(empty.imageSize, 0);
  free(empty.rows);
}

class WriteBitmapFileTest : public ::testing::Test {
 protected:
  std::string name = "bitmap_image_test.bmp";
  // TearDown also runs after a failed ASSERT, so no file is left for the next test to read by
  // mistake.
  void TearDown() override { remove(name.c_str()); }

  // Fills the caller's vector, so the test can compare the file with it afterwards. The row table
  // stays null, which means the writer has to work from pixels and stride alone.
  std::vector<unsigned char> Write(int width, int height, int bitCount, std::vector<unsigned char>* pixels) {
    int stride = 0;
    EXPECT_TRUE(ComputeStride(width, bitCount, &stride));
    pixels->resize(static_cast<size_t>(stride) * height);
    // The factor 7 is odd, so values repeat only after 256 bytes. In the small buffers used here
    // every byte differs, and a shifted or swapped row shows up.
    for (size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = static_cast<unsigned char>(i * 7 + 1);
    BitmapImage image{};
    image.width = width;
    image.height = height;
    image.bitCount = bitCount;
    image.stride = stride;
    image.imageSize = stride * height;
    image.pixels = pixels->data();
    // ASSERT macros return without a value and cannot be used in a function that returns a vector,
    // hence EXPECT.
    EXPECT_EQ(WriteBitmapFile(image, name.c_str()), 1);
    return ReadFile(name);
  }
};

TEST_F(WriteBitmapFileTest, HeadersFieldByFieldForEachDepth) {
  struct Case {
    int width, height, bitCount;
    uint32_t fileSize, dataOffset, resolution;
  };
  // The data offset is 14 + 40 = 54 bytes of headers plus four bytes per colour table entry: none
  // for 24 bit, 256 * 4 = 1024 for 8 bit, 2 * 4 = 8 for 1 bit.
  const Case cases[] = {
      {3, 2, 24, 78, 54, 0},        // stride 12: 54 + 24
      {5, 2, 8, 1094, 1078, 2834},  // stride 8: 1078 + 16
      {33, 2, 1, 78, 62, 2834},     // stride 8: 62 + 16
      {32, 3, 1, 74, 62, 2834},     // stride 4: 62 + 12
  };
  for (const Case& c : cases) {
    std::vector<unsigned char> pixels;
    std::vector<unsigned char> file = Write(c.width, c.height, c.bitCount, &pixels);
    // This has to stop the test on a mismatch, because the std::equal below reads as many file
    // bytes as there are pixels without checking the end.
    ASSERT_EQ(file.size(), c.fileSize) << c.bitCount;
    const struct {
      size_t at;
      int size;
      uint32_t value;
    } fields[] = {
        {0, 2, 0x4D42},
        {2, 4, c.fileSize},
        {6, 2, 0},
        {8, 2, 0},
        {10, 4, c.dataOffset},
        {14, 4, 40},
        {18, 4, uint32_t(c.width)},
        {22, 4, uint32_t(c.height)},
        {26, 2, 1},
        {28, 2, uint32_t(c.bitCount)},
        {30, 4, 0},
        {34, 4, uint32_t(pixels.size())},
        {38, 4, c.resolution},
        {42, 4, c.resolution},
        {46, 4, 0},
        {50, 4, 0},
    };
    for (const auto& f : fields) {
      EXPECT_EQ(Field(file, f.at, f.size), f.value) << c.bitCount << " bit, offset " << f.at;
    }
    // The pixel data exactly as it lies in the buffer, row 0 first.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), file.begin() + c.dataOffset));
  }
}

TEST_F(WriteBitmapFileTest, ColourTables) {
  std::vector<unsigned char> pixels;
  std::vector<unsigned char> grey = Write(5, 2, 8, &pixels);
  ASSERT_EQ(grey.size(), 1094u);
  for (int i = 0; i < 256; ++i) {
    // Multiplying by 0x010101 puts the same value into blue, green and red and leaves the fourth
    // byte zero; entry 255 is 0x00FFFFFF.
    EXPECT_EQ(Field(grey, 54 + 4 * i, 4), uint32_t(i) * 0x010101u) << i;
  }
  std::vector<unsigned char> bits = Write(33, 2, 1, &pixels);
  ASSERT_EQ(bits.size(), 78u);
  EXPECT_EQ(Field(bits, 54, 4), 0u);
  EXPECT_EQ(Field(bits, 58, 4), 0x00FFFFFFu);
}

TEST_F(WriteBitmapFileTest, HeightZeroWritesHeadersOnly) {
  std::vector<unsigned char> pixels;
  // With no rows the vector is empty and its data() may be null, yet Write expects success. A null
  // pixel pointer is thus an error only when there are rows to write, as in the last check of the
  // next test.
  EXPECT_EQ(Write(5, 0, 8, &pixels).size(), 1078u);
  EXPECT_EQ(Write(7, 0, 24, &pixels).size(), 54u);
}

TEST_F(WriteBitmapFileTest, FilesThatCannotBeWrittenGiveZero) {
  unsigned char pixels[16] = {};
  BitmapImage image{};
  image.width = 5;
  image.height = 2;
  image.bitCount = 8;
  image.stride = 8;
  image.imageSize = 16;
  image.pixels = pixels;
  EXPECT_EQ(WriteBitmapFile(image, "no-such-folder/x/picture.bmp"), 0);
  EXPECT_EQ(WriteBitmapFile(image, ""), 0);
  EXPECT_EQ(WriteBitmapFile(image, nullptr), 0);
  image.bitCount = 32;
  // The name is a valid one here, so the depth has to be rejected before the file is opened.
  EXPECT_EQ(WriteBitmapFile(image, name.c_str()), 0);
  EXPECT_TRUE(ReadFile(name).empty());  // nothing created for a bad depth
  image.bitCount = 8;
  image.pixels = nullptr;
  EXPECT_EQ(WriteBitmapFile(image, name.c_str()), 0);
}

}  // namespace
