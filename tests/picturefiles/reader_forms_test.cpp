// Each form the readers take, from a file another program made (the
// ImageMagick fixtures of fixtures/README.md) or built here where no tool
// writes it (RLE4, 32-bit bit fields): the pixels read back as the
// reference pictures hold them, the resolution comes along, and every
// writer keeps pixels and resolution on a round trip.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "bmp_builder.h"
#include "bmp_files.h"
#include "jpeg_files.h"
#include "picture_files.h"
#include "picture_writer.h"
#include "png_files.h"
#include "scratch_folder.h"
#include "tiff_files.h"
#include "whole_file.h"

namespace {

using picturefiles::Picture;
using picturefiles::ReadRules;
using velmora_test::BmpBuilder;

constexpr ReadRules kRules = {30000, std::int64_t{1} << 30, false};
// An inch is 0.0254 m, so 300 dots an inch make about 11811.02 dots a metre. Readers that give
// whole dots a metre say 11811, which is why comparisons with this value allow 0.5.
constexpr double kDotsPerInch300 = 300 / 0.0254;

std::vector<std::uint8_t> Fixture(const std::string& name) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  // ASSERT needs a void function, so a failed read is only recorded here; the caller then decodes
  // whatever bytes there are.
  EXPECT_TRUE(
      picturefiles::ReadWholeFile(std::string(VELMORA_PICTURE_FIXTURES) + "/" + name, 1 << 20, bytes, error))
      << name << ": " << error;
  return bytes;
}

// The reference pictures, read with the PNG reader.
Picture Reference(const std::string& name) {
  Picture picture;
  std::string error;
  // Callers check PngSupported first, since without a PNG reader there is no reference to compare
  // with.
  EXPECT_TRUE(picturefiles::DecodePng(Fixture(name), kRules, picture, error)) << error;
  return picture;
}

// A palette picture's pixels through its palette, as grey levels (the
// palettes here are grey).
Picture Levels(const picturefiles::BmpPicture& bmp) {
  Picture picture = bmp.picture;
  // The pixels arrive as palette indices and are overwritten, in this copy, by the level they
  // stand for. In a grey palette green equals red and blue, so one channel is enough.
  for (std::uint8_t& p : picture.pixels) p = bmp.palette[p].green;
  return picture;
}

// Compares row by row through each picture's own stride, so padding bytes are ignored and the
// strides may differ. The ASSERTs leave only this function: after a mismatch the calling test goes
// on to its next line.
void ExpectSamePixels(const Picture& got, const Picture& want, int tolerance = 0) {
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  ASSERT_EQ(got.bitCount, want.bitCount);
  const int bytesPerPixel = got.bitCount / 8;
  for (int y = 0; y < got.height; ++y) {
    for (int b = 0; b < got.width * bytesPerPixel; ++b) {
      const int a = got.pixels[y * got.stride + b];
      const int w = want.pixels[y * want.stride + b];
      ASSERT_LE(std::abs(a - w), tolerance) << "row " << y << " byte " << b;
    }
  }
}

TEST(ReaderFormsTest, Rle8FromImageMagickReadsAsItsPixels) {
  if (!picturefiles::PngSupported()) GTEST_SKIP() << "no PNG reader for the reference";
  picturefiles::BmpPicture bmp;
  std::string error;
  ASSERT_TRUE(picturefiles::DecodeBmp(Fixture("grey-rle8.bmp"), kRules, bmp, error)) << error;
  ExpectSamePixels(Levels(bmp), Reference("grey.png"));
  // 300 dots an inch, as whole dots a metre.
  EXPECT_EQ(bmp.picture.pixelsPerMetreX, 11811);
}

TEST(ReaderFormsTest, Rle4WithEveryCodeReadsAsItsIndices) {
  // 5 x 3, bottom row first: a run, a literal, a row end, a move right and
  // up, a run, the end of the picture.
  BmpBuilder b;
  b.width = 5;
  b.heightField = 3;
  b.bitCount = 4;
  b.compression = 2;
  for (int i = 0; i < 16; ++i) b.palette.insert(b.palette.end(), {std::uint8_t(i), std::uint8_t(i), 0, 0});
  // Traced: 2, 0x12 is a run of two pixels, 1 and 2; 0, 3 announces three literal pixels, 4, 5 and
  // 6, whose last nibble is filler; 0, 0 ends the row. 0, 2, 2, 1 moves two right and one up, to
  // column 2 of the third row; 2, 0x77 puts 7, 7 there; 0, 1 ends the picture.
  b.pixels = {2, 0x12, 0, 3, 0x45, 0x60, 0, 0, 0, 2, 2, 1, 2, 0x77, 0, 1};
  picturefiles::BmpPicture bmp;
  std::string error;
  ASSERT_TRUE(picturefiles::DecodeBmp(b.Bytes(), kRules, bmp, error)) << error;
  // Four-bit indices are widened to a byte each.
  ASSERT_EQ(bmp.picture.bitCount, 8);
  // Rows stand in the order of the file, bottom row first. Pixels the stream jumps over or never
  // reaches read as index 0: the whole middle row, and columns 0, 1 and 4 of the last.
  const std::vector<std::vector<int>> rows = {{1, 2, 4, 5, 6}, {0, 0, 0, 0, 0}, {0, 0, 7, 7, 0}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(bmp.picture.pixels[y * bmp.picture.stride + x], rows[y][x]) << y << x;
  }
}

TEST(ReaderFormsTest, RunLengthDataOutsideThePictureIsRefused) {
  for (const std::vector<std::uint8_t>& stream :
       {std::vector<std::uint8_t>{0, 8, 1, 2},        // literal cut short
        std::vector<std::uint8_t>{0, 2, 0, 9, 0, 1},  // moved past the last row
        std::vector<std::uint8_t>{1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0,
                                  1}}) {  // a fourth row of three
    BmpBuilder b = velmora_test::GreyBmp();
    b.compression = 1;
    b.pixels = stream;
    picturefiles::BmpPicture bmp;
    std::string error;
    EXPECT_FALSE(picturefiles::DecodeBmp(b.Bytes(), kRules, bmp, error));
    // The message must name the run-length data, so a refusal for some other reason, such as a bad
    // header, does not pass.
    EXPECT_NE(error.find("run-length"), std::string::npos) << error;
  }
}

TEST(ReaderFormsTest, BitFieldsOf16And32BitReadAsColour) {
  if (!picturefiles::PngSupported()) GTEST_SKIP() << "no PNG reader for the reference";
  picturefiles::BmpPicture bmp;
  std::string error;
  ASSERT_TRUE(picturefiles::DecodeBmp(Fixture("colour-rgb565.bmp"), kRules, bmp, error)) << error;
  // With no tolerance, this holds only for colours that 5 and 6 bits expand back to exactly.
  ExpectSamePixels(bmp.picture, Reference("colour.png"));
  EXPECT_EQ(bmp.picture.pixelsPerMetreY, 7874);

  // 32 bit with masks red 0x0000FF00, green 0x00FF0000, blue 0xFF000000.
  BmpBuilder b;
  b.width = 2;
  b.heightField = 1;
  b.bitCount = 32;
  b.compression = 3;
  // Each mask is four bytes, lowest first, in the order red, green, blue: 0, 0xFF, 0, 0 is
  // 0x0000FF00.
  b.palette = {0, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0xFF};  // the masks follow the header
  // In the first pixel red is 10, green 20 and blue 30. The picture stores blue first, so it reads
  // back as 30, 20, 10.
  b.pixels = {0, 10, 20, 30, 0, 40, 50, 60};
  ASSERT_TRUE(picturefiles::DecodeBmp(b.Bytes(), kRules, bmp, error)) << error;
  ASSERT_EQ(bmp.picture.bitCount, 24);
  // Two pixels of three bytes; anything after the sixth byte is row padding.
  EXPECT_EQ(std::vector<std::uint8_t>(bmp.picture.pixels.begin(), bmp.picture.pixels.begin() + 6),
            std::vector<std::uint8_t>({30, 20, 10, 60, 50, 40}));
}

TEST(ReaderFormsTest, EveryPageOfATiffIsAPicture) {
  if (!picturefiles::TiffSupported() || !picturefiles::PngSupported()) GTEST_SKIP() << "no TIFF or PNG";
  std::vector<Picture> pages;
  std::string error;
  ASSERT_TRUE(picturefiles::DecodeTiff(Fixture("two-pages.tif"), kRules, pages, error)) << error;
  ASSERT_EQ(pages.size(), 2u);
  ExpectSamePixels(pages[0], Reference("grey.png"));
  ExpectSamePixels(pages[1], Reference("colour.png"));
  EXPECT_NEAR(pages[1].pixelsPerMetreX, kDotsPerInch300, 0.5);

  std::vector<std::uint8_t> cut = Fixture("two-pages.tif");
  cut.resize(cut.size() / 2);
  EXPECT_FALSE(picturefiles::DecodeTiff(cut, kRules, pages, error));
  EXPECT_FALSE(error.empty());
}

TEST(ReaderFormsTest, JpegReadsCloseToItsPixelsWithItsDensity) {
  if (!picturefiles::JpegSupported() || !picturefiles::PngSupported()) GTEST_SKIP() << "no JPEG or PNG";
  Picture picture;
  std::string error;
  ASSERT_TRUE(picturefiles::DecodeJpeg(Fixture("grey.jpg"), kRules, picture, error)) << error;
  // JPEG is lossy, so each level may differ by up to 12.
  ExpectSamePixels(picture, Reference("grey.png"), 12);
  EXPECT_NEAR(picture.pixelsPerMetreX, 200 / 0.0254, 0.5);
  std::vector<std::uint8_t> cut = Fixture("grey.jpg");
  // Forty bytes cannot hold even one 64-entry quantisation table, so the data ends before any
  // pixels.
  cut.resize(40);
  EXPECT_FALSE(picturefiles::DecodeJpeg(cut, kRules, picture, error));
}

// What a written file reads back as, by its own reader.
bool ReadBack(const std::string& path, Picture& picture, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!picturefiles::ReadWholeFile(path, 1 << 24, bytes, error)) return false;
  // The decoder is chosen by the file's bytes, not by its name.
  switch (picturefiles::FormatOfBytes(bytes)) {
    case picturefiles::FileFormat::kBmp: {
      picturefiles::BmpPicture bmp;
      if (!picturefiles::DecodeBmp(bytes, kRules, bmp, error)) return false;
      // The palette is dropped, so an 8-bit BMP is compared by its indices; a writer that
      // reordered the palette would fail the pixel comparison.
      picture = bmp.picture;
      return true;
    }
    case picturefiles::FileFormat::kPng:
      return picturefiles::DecodePng(bytes, kRules, picture, error);
    case picturefiles::FileFormat::kJpeg:
      return picturefiles::DecodeJpeg(bytes, kRules, picture, error);
    case picturefiles::FileFormat::kTiff: {
      std::vector<Picture> pages;
      if (!picturefiles::DecodeTiff(bytes, kRules, pages, error)) return false;
      picture = pages.at(0);
      return true;
    }
    default:
      error = "unknown format";
      return false;
  }
}

TEST(ReaderFormsTest, EveryWriterKeepsPixelsAndResolution) {
  velmora_test::ScratchFolder folder;
  Picture grey;
  grey.width = 9;
  grey.height = 5;
  grey.bitCount = 8;
  grey.stride = 12;
  grey.pixels.assign(60, 0);
  // A width of 9 in a stride of 12 leaves three padding bytes a row. Columns 0 to 8 hold 128 to
  // 136 and the padding 0: i = 20 gives 136, i = 21 gives 0.
  for (int i = 0; i < 60; ++i) grey.pixels[i] = static_cast<std::uint8_t>(i % 12 < 9 ? 128 + (i % 12) : 0);
  // As dots an inch this is 299.9994, which JPEG must round to 300. Cutting it to 299 would come
  // back about 39 dots a metre short, outside the 20 allowed below.
  grey.pixelsPerMetreX = grey.pixelsPerMetreY = 11811;
  for (const char* name : {"w.bmp", "w.png", "w.tif", "w.jpg"}) {
    SCOPED_TRACE(name);
    const std::string path = folder.File(name);
    // A format this build lacks is passed over, and the others are still tried.
    if (!picturefiles::FormatSupported(picturefiles::FormatOfName(path))) continue;
    std::string error;
    ASSERT_TRUE(picturefiles::WritePictureFile(grey, path, error)) << error;
    Picture back;
    ASSERT_TRUE(ReadBack(path, back, error)) << error;
    ExpectSamePixels(back, grey, std::string(name) == "w.jpg" ? 4 : 0);
    // JPEG keeps whole dots an inch.
    EXPECT_NEAR(back.pixelsPerMetreX, 11811, std::string(name) == "w.jpg" ? 20 : 0.6);
  }
  std::string error;
  EXPECT_FALSE(picturefiles::WritePictureFile(grey, folder.File("w.gif"), error));
  EXPECT_NE(error.find("w.gif"), std::string::npos) << error;
  // Here the name is fine but its folder does not exist, so the message must carry both the path
  // and the system's reason.
  EXPECT_FALSE(picturefiles::WritePictureFile(grey, folder.File("absent/w.bmp"), error));
  EXPECT_NE(error.find("absent"), std::string::npos) << error;
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

}  // namespace
