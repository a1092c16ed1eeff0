// Every form of the methods against the plain form, and the traversal's
// own cases: small widths and heights, the centre, outlines that cover
// part of the picture or nothing, fill colours, sides below one pixel, and
// the caller's destination.
#include <gtest/gtest.h>

#include <math.h>

#include <random>

#include <string>

#include "rotatecrop/method_variants.h"
#include "rotatecrop/plain/plain_methods.h"
#include "test_pictures.h"

namespace rotatecrop_test {
namespace {

using cardimage::RowSpan;

struct MethodCase {
  const char* name;
  cardimage::RotateCropMethod method;  // the form under test
  cardimage::RotateCropMethod plain;   // the plain form
  int bitCount;
};

const MethodCase kMethods[] = {
    {"bicubic24", cardimage::RotateCropBicubic24, cardimage::plain::RotateCropBicubic24, 24},
    {"bicubic8", cardimage::RotateCropBicubic8, cardimage::plain::RotateCropBicubic8, 8},
    {"bilinear24", cardimage::RotateCropBilinear24, cardimage::plain::RotateCropBilinear24, 24},
    {"bilinear8", cardimage::RotateCropBilinear8, cardimage::plain::RotateCropBilinear8, 8},
    {"nearest24", cardimage::RotateCropNearest24, cardimage::plain::RotateCropNearest24, 24},
    {"nearest8", cardimage::RotateCropNearest8, cardimage::plain::RotateCropNearest8, 8},
    {"onebit", cardimage::RotateCrop1Bit, cardimage::plain::RotateCrop1Bit, 1},
};

const cardimage::ResultDestination kNone = cardimage::kNoDestination;

// Every case runs with each form of the methods that this machine runs:
// the plain one always, the SSE2, AVX2 and AVX-512 ones where they were
// built and the processor has them (methods without an AVX-512
// compilation run their AVX2 one there).
class TraversalTest : public ::testing::TestWithParam<cardimage::MethodVariant> {
 protected:
  void SetUp() override {
    if (!cardimage::MethodVariantAvailable(GetParam())) GTEST_SKIP() << "variant not available here";
    before_ = cardimage::UseMethodVariant(GetParam());
  }
  void TearDown() override {
    cardimage::UseMethodVariant(before_);
    cardimage::analysisState.geometry = cardimage::CardGeometry();
  }

 private:
  cardimage::MethodVariant before_ = cardimage::MethodVariant::kPlain;
};

const char* const kVariantNames[] = {"Plain", "Sse2", "Avx2", "Avx512"};

INSTANTIATE_TEST_SUITE_P(Variants, TraversalTest,
                         ::testing::Values(cardimage::MethodVariant::kPlain, cardimage::MethodVariant::kSse2,
                                           cardimage::MethodVariant::kAvx2,
                                           cardimage::MethodVariant::kAvx512),
                         [](const ::testing::TestParamInfo<cardimage::MethodVariant>& info) {
                           return kVariantNames[static_cast<int>(info.param)];
                         });

void FillRandom(TestPicture& picture, std::mt19937& random) {
  for (uint8_t& byte : picture.bytes) byte = static_cast<uint8_t>(random());
}

// Runs one method in the form under test and in the plain form on the
// same input and compares every byte of the pictures (row padding
// included: zero for 24 bits, the fill byte for 8 bits).
void ExpectSameAsPlain(const MethodCase& m, const BitmapImage& source, double theta,
                       const unsigned char* fill, const std::string& what) {
  Bordered bordered(source);
  ASSERT_EQ(bordered.made, 1);
  Result result, expected;
  ASSERT_EQ(m.method(bordered.image, result.image, theta, fill, kNone), 1) << what;
  ASSERT_EQ(m.plain(bordered.image, expected.image, theta, fill, kNone), 1) << what;
  ASSERT_EQ(result.image.width, expected.image.width);
  ASSERT_EQ(result.image.height, expected.image.height);
  ASSERT_EQ(result.image.stride, expected.image.stride);
  ASSERT_EQ(result.image.imageSize, expected.image.stride * expected.image.height);
  EXPECT_EQ(result.image.rows, nullptr);
  const std::vector<uint8_t> got = result.Bytes(), want = expected.Bytes();
  for (size_t k = 0; k < got.size(); ++k) {
    if (got[k] != want[k]) {
      ADD_FAILURE() << what << ": first difference at byte " << k << " (row " << k / expected.image.stride
                    << "): " << int(got[k]) << " vs " << int(want[k]);
      return;
    }
  }
}

// Random pictures, outlines, centres, output sizes and angles: the
// orientation turns of the dispatcher (exact sines and cosines of 0 are
// where coinciding points and phases 0 and 10 show) and arbitrary ones.
TEST_P(TraversalTest, EveryMethodMatchesThePlainForm) {
  std::mt19937 random(20240601);
  const double kTurn = cardimage::kQuarterTurn;
  const double orientationTurns[] = {0.0, kTurn, kTurn + kTurn, 3 * kTurn, -0.0};
  for (const MethodCase& m : kMethods) {
    for (int trial = 0; trial < 60; ++trial) {
      const int w = 8 + random() % 40, h = 8 + random() % 40;
      TestPicture picture(w, h, m.bitCount);
      FillRandom(picture, random);
      std::vector<RowSpan> spans(h);
      const int firstRow = random() % (h / 2), lastRow = h / 2 + random() % (h - h / 2);
      for (int y = 0; y < h; ++y) {
        // Mostly sensible spans, some empty ones (left > right).
        int left = random() % (w / 2), right = w / 2 + random() % (w - w / 2);
        if (random() % 10 == 0) left = right + 1 < w ? right + 1 : right;
        spans[y] = RowSpan{left, right};
      }
      const int outW = 1 + random() % 30, outH = 1 + random() % 30;
      const int cx = -3 + static_cast<int>(random() % (w + 6));
      const int cy = -3 + static_cast<int>(random() % (h + 6));
      SetGeometry(spans, cx, cy, outW, outH, firstRow, lastRow);
      double theta = trial < 10 ? orientationTurns[trial % 5] + (trial >= 5 ? 0.05 * (trial - 7) : 0.0)
                                : (random() % 100000) * (6.2831852 / 100000.0);
      unsigned char fill[3] = {static_cast<unsigned char>(random()), static_cast<unsigned char>(random()),
                               static_cast<unsigned char>(random())};
      ExpectSameAsPlain(m, picture.image, theta, fill,
                        std::string(m.name) + " trial " + std::to_string(trial));
    }
  }
}

// Widths and heights 1, 2, 5 and 6 (with and without the extra column and
// row), at the dispatcher's turns and a turned card: the frame visits
// every pixel in the plain order.
TEST_P(TraversalTest, SmallOutputSizesMatchThePlainForm) {
  std::mt19937 random(7);
  const int sizes[] = {1, 2, 5, 6};
  const double thetas[] = {0.0, cardimage::kQuarterTurn, 2 * cardimage::kQuarterTurn + 0.052,
                           3 * cardimage::kQuarterTurn - 0.3};
  for (const MethodCase& m : kMethods) {
    TestPicture picture(20, 20, m.bitCount);
    FillRandom(picture, random);
    std::vector<RowSpan> spans;
    for (int outW : sizes) {
      for (int outH : sizes) {
        for (double theta : thetas) {
          SetWholePictureGeometry(spans, 20, 20, 10, 10, outW, outH);
          const unsigned char fill[3] = {1, 2, 3};
          ExpectSameAsPlain(m, picture.image, theta, fill,
                            std::string(m.name) + " " + std::to_string(outW) + "x" + std::to_string(outH) +
                                " theta " + std::to_string(theta));
        }
      }
    }
  }
}

// Rows are located and sampled in chunks of steps: wide outputs whose
// halves end just before, on and after a chunk boundary.
TEST_P(TraversalTest, WideOutputsMatchThePlainFormAcrossChunks) {
  std::mt19937 random(11);
  const int widths[] = {511, 512, 513, 514, 515, 1030, 1031};
  for (const MethodCase& m : kMethods) {
    TestPicture picture(1100, 12, m.bitCount);
    FillRandom(picture, random);
    std::vector<RowSpan> spans;
    for (int outW : widths) {
      for (int outH : {3, 4}) {
        SetWholePictureGeometry(spans, 1100, 12, 550, 6, outW, outH);
        spans[3] = RowSpan{40, 1000};  // a row whose limits show
        const unsigned char fill[3] = {9, 8, 7};
        const double theta = outW % 2 ? 2 * cardimage::kQuarterTurn + 0.004 : 0.001;
        ExpectSameAsPlain(m, picture.image, theta, fill,
                          std::string(m.name) + " " + std::to_string(outW) + "x" + std::to_string(outH));
      }
    }
  }
}

// Card-shaped outlines (the rows of a turned rectangle, as the analysis
// makes them) on pictures large enough for whole blocks of steps: cards
// inside the picture and cards cut off by its left and top edges, at
// small turns, at quarter turns (output rows running down source
// columns) and at 45 degrees.
TEST_P(TraversalTest, CardShapedOutlinesMatchThePlainForm) {
  struct CardCase {
    double centerX, centerY, angle;  // the card's, in the picture
    double theta;                    // the turn the method applies
    bool across;                     // the output is the card turned a quarter
  };
  const double kTurn = cardimage::kQuarterTurn;
  const CardCase cases[] = {
      {100, 75, 0.0, 0.0, false},
      {100, 75, 0.02, 0.02, false},
      {100, 75, -0.07, -0.07, false},
      {101, 74, 0.17, 0.17, false},
      {100, 75, 0.0, kTurn, true},
      {100, 75, -0.05, kTurn - 0.05, true},
      {99, 76, 0.03, 2 * kTurn + 0.03, false},
      {100, 75, 0.1, 3 * kTurn + 0.1, true},
      {100, 75, 0.785, 0.785, false},
      {60, 45, 0.04, 0.04, false},
      {60, 45, -0.06, kTurn - 0.06, true},
  };
  const int width = 200, height = 150;
  const double cardW = 150, cardH = 100;
  std::mt19937 random(29);
  for (const MethodCase& m : kMethods) {
    TestPicture picture(width, height, m.bitCount);
    FillRandom(picture, random);
    for (const CardCase& c : cases) {
      // The card's pixels: centres inside the turned rectangle.
      std::vector<RowSpan> spans(height, RowSpan{1, 0});
      int firstRow = -1, lastRow = -1;
      const double cs = cos(c.angle), sn = sin(c.angle);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const double dx = x + 0.5 - c.centerX, dy = y + 0.5 - c.centerY;
          const double along = dx * cs + dy * sn, down = dy * cs - dx * sn;
          if (fabs(along) > cardW / 2 || fabs(down) > cardH / 2) continue;
          if (spans[y].left > spans[y].right) spans[y].left = x;
          spans[y].right = x;
          if (firstRow < 0) firstRow = y;
          lastRow = y;
        }
      }
      const int outW = c.across ? static_cast<int>(cardH) : static_cast<int>(cardW);
      const int outH = c.across ? static_cast<int>(cardW) : static_cast<int>(cardH);
      SetGeometry(spans, static_cast<int>(c.centerX), static_cast<int>(c.centerY), outW, outH, firstRow,
                  lastRow);
      const unsigned char fill[3] = {5, 6, 7};
      ExpectSameAsPlain(
          m, picture.image, c.theta, fill,
          std::string(m.name) + " centre " + std::to_string(c.centerX) + " theta " + std::to_string(c.theta));
    }
  }
}

// With theta = 0 every offset is whole: nearest neighbour copies the
// source square around the centre, pixel for pixel, for each small size
// (so every output pixel is visited, the extra column and row included).
TEST_P(TraversalTest, UnturnedNearestCopiesTheSquareAroundTheCentre) {
  TestPicture picture(20, 20, 8);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) picture.At(x, y) = static_cast<uint8_t>(10 * y + x);
  std::vector<RowSpan> spans;
  for (int outW : {1, 2, 5, 6}) {
    for (int outH : {1, 2, 5, 6}) {
      SetWholePictureGeometry(spans, 20, 20, 10, 9, outW, outH);
      Bordered bordered(picture.image);
      Result result;
      const unsigned char fill[3] = {0, 0, 0};
      ASSERT_EQ(cardimage::RotateCropNearest8(bordered.image, result.image, 0.0, fill, kNone), 1);
      const int halfW = (outW - 1) >> 1, halfH = (outH - 1) >> 1;
      for (int y = 0; y < outH; ++y)
        for (int x = 0; x < outW; ++x)
          EXPECT_EQ(result.Row(y)[x], 10 * (9 + y - halfH) + (10 + x - halfW))
              << outW << "x" << outH << " at " << x << "," << y;
    }
  }
}

// The centre pixel with an interpolating method keeps D's value, which
// samples with phases (10, 10): the source pixel one right and one down.
TEST_P(TraversalTest, InterpolatedCentreKeepsTheComplementedValue) {
  TestPicture picture(20, 20, 8);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) picture.At(x, y) = static_cast<uint8_t>(10 * y + x);
  std::vector<RowSpan> spans;
  SetWholePictureGeometry(spans, 20, 20, 10, 9, 5, 5);
  const unsigned char fill[3] = {0, 0, 0};
  for (auto method : {cardimage::RotateCropBilinear8, cardimage::RotateCropBicubic8}) {
    Bordered bordered(picture.image);
    Result result;
    ASSERT_EQ(method(bordered.image, result.image, 0.0, fill, kNone), 1);
    EXPECT_EQ(result.Row(2)[2], 10 * 10 + 11);
    EXPECT_EQ(result.Row(3)[3], 10 * 10 + 11);  // A: own phases (0, 0)
    EXPECT_EQ(result.Row(1)[1], 10 * 9 + 10);   // B: (10, 10) from (9, 8)
  }
}

// An outline that no source point reaches leaves the fill everywhere, and
// the method succeeds; off-card pixels of 24-bit results carry the three
// fill bytes, of 8-bit results the first byte.
TEST_P(TraversalTest, PixelsOffTheCardKeepTheFillColour) {
  std::vector<RowSpan> spans;
  const unsigned char fill[3] = {200, 10, 20};
  for (const MethodCase& m : kMethods) {
    if (m.bitCount == 1) continue;
    TestPicture picture(30, 30, m.bitCount);
    for (uint8_t& b : picture.bytes) b = 99;
    // Card only in rows 0..1, far from where the output maps.
    spans.assign(30, RowSpan{0, 29});
    SetGeometry(spans, 15, 25, 7, 4, 0, 1);
    Bordered bordered(picture.image);
    Result result;
    ASSERT_EQ(m.method(bordered.image, result.image, 0.0, fill, kNone), 1) << m.name;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 7; ++x)
        for (int ch = 0; ch < m.bitCount / 8; ++ch)
          ASSERT_EQ(result.Row(y)[x * (m.bitCount / 8) + ch], fill[ch]) << m.name;
  }
}

// A card with a side below one pixel is never traversed: the method fails
// and allocates nothing.
TEST_P(TraversalTest, SideBelowOnePixelFails) {
  TestPicture picture(10, 10, 8);
  std::vector<RowSpan> spans;
  const unsigned char fill[3] = {0, 0, 0};
  for (const MethodCase& m : kMethods) {
    for (auto size : {std::make_pair(0, 5), std::make_pair(5, 0), std::make_pair(-3, 4)}) {
      TestPicture source(10, 10, m.bitCount);
      SetWholePictureGeometry(spans, 10, 10, 5, 5, size.first, size.second);
      Bordered bordered(source.image);
      Result result;
      EXPECT_EQ(m.method(bordered.image, result.image, 0.0, fill, kNone), 0) << m.name;
      EXPECT_EQ(result.image.pixels, nullptr);
    }
  }
}

// Outlines that do not lie inside the picture are refused rather than
// read beyond the border copy.
TEST_P(TraversalTest, OutlineOutsideThePictureFails) {
  TestPicture picture(10, 10, 8);
  std::vector<RowSpan> spans(12, RowSpan{0, 9});
  const unsigned char fill[3] = {0, 0, 0};
  struct Bad {
    int firstRow, lastRow, left, right;
  } cases[] = {{0, 10, 0, 9}, {-1, 5, 0, 9}, {0, 9, -1, 9}, {0, 9, 0, 10}, {6, 5, 0, 9}};
  for (const Bad& bad : cases) {
    for (auto& s : spans) s = RowSpan{bad.left, bad.right};
    SetGeometry(spans, 5, 5, 4, 4, bad.firstRow, bad.lastRow);
    Bordered bordered(picture.image);
    Result result;
    EXPECT_EQ(cardimage::RotateCropBicubic8(bordered.image, result.image, 0.3, fill, kNone), 0);
    EXPECT_EQ(result.image.pixels, nullptr);
  }
}

// A destination that the result fits receives it (result.pixels is the
// destination, its bytes those of a result of its own); one byte less,
// and the method allocates and leaves the destination alone, as it does
// when the method fails.
TEST_P(TraversalTest, ResultGoesIntoADestinationThatItFits) {
  std::mt19937 random(41);
  std::vector<RowSpan> spans;
  const unsigned char fill[3] = {3, 4, 5};
  for (const MethodCase& m : kMethods) {
    TestPicture picture(30, 30, m.bitCount);
    FillRandom(picture, random);
    SetWholePictureGeometry(spans, 30, 30, 15, 15, 17, 13);
    Bordered bordered(picture.image);
    Result own;
    ASSERT_EQ(m.method(bordered.image, own.image, 0.3, fill, kNone), 1) << m.name;
    const int64_t size = own.image.imageSize;
    for (int64_t capacity : {size, size + 40, size - 1}) {
      std::vector<uint8_t> buffer(static_cast<size_t>(size + 40), 0xEE);
      Result result;
      ASSERT_EQ(m.method(bordered.image, result.image, 0.3, fill, {buffer.data(), capacity}), 1) << m.name;
      const bool inPlace = capacity >= size;
      EXPECT_EQ(result.image.pixels == buffer.data(), inPlace) << m.name << " capacity " << capacity;
      EXPECT_EQ(std::vector<uint8_t>(result.image.pixels, result.image.pixels + size), own.Bytes()) << m.name;
      if (inPlace) {
        result.image.pixels = nullptr;  // the buffer's own
        EXPECT_EQ(buffer[static_cast<size_t>(size)], 0xEE) << m.name;
      } else {
        EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0xEE)) << m.name;
      }
    }
    // A card with a side below one pixel: no result, the buffer untouched.
    SetWholePictureGeometry(spans, 30, 30, 15, 15, 0, 13);
    std::vector<uint8_t> buffer(static_cast<size_t>(size), 0xEE);
    Result failed;
    EXPECT_EQ(m.method(bordered.image, failed.image, 0.3, fill, {buffer.data(), size}), 0) << m.name;
    EXPECT_EQ(failed.image.pixels, nullptr);
    EXPECT_EQ(buffer, std::vector<uint8_t>(buffer.size(), 0xEE)) << m.name;
  }
}

}  // namespace
}  // namespace rotatecrop_test
