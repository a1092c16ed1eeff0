// The frame against the literal point-by-point traversal, and the
// traversal's own cases: small widths and heights, the centre, outlines
// that cover part of the picture or nothing, fill colours, and sides
// below one pixel.
#include <gtest/gtest.h>

#include <math.h>

#include <random>

#include <string>

#include "literal_rotate_crop.h"
#include "rotatecrop/method_variants.h"
#include "rotatecrop/source_points.h"
#include "test_pictures.h"

namespace rotatecrop_test {
namespace {

using cardimage::RowSpan;

struct MethodCase {
  const char* name;
  cardimage::RotateCropMethod method;
  Sampling sampling;
  int bitCount;
};

const MethodCase kMethods[] = {
    {"bicubic24", cardimage::RotateCropBicubic24, Sampling::kBicubic, 24},
    {"bicubic8", cardimage::RotateCropBicubic8, Sampling::kBicubic, 8},
    {"bilinear24", cardimage::RotateCropBilinear24, Sampling::kBilinear, 24},
    {"bilinear8", cardimage::RotateCropBilinear8, Sampling::kBilinear, 8},
    {"nearest24", cardimage::RotateCropNearest24, Sampling::kNearest, 24},
    {"nearest8", cardimage::RotateCropNearest8, Sampling::kNearest, 8},
    {"onebit", cardimage::RotateCrop1Bit, Sampling::kNearest, 1},
};

// Every case runs with each compilation of the methods that this machine
// runs: the baseline one always, the AVX2 and AVX-512 ones where they were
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
  cardimage::MethodVariant before_ = cardimage::MethodVariant::kBaseline;
};

INSTANTIATE_TEST_SUITE_P(Variants, TraversalTest,
                         ::testing::Values(cardimage::MethodVariant::kBaseline,
                                           cardimage::MethodVariant::kAvx2,
                                           cardimage::MethodVariant::kAvx512),
                         [](const ::testing::TestParamInfo<cardimage::MethodVariant>& info) {
                           return info.param == cardimage::MethodVariant::kAvx512 ? "Avx512"
                                  : info.param == cardimage::MethodVariant::kAvx2 ? "Avx2"
                                                                                  : "Baseline";
                         });

void FillRandom(TestPicture& picture, std::mt19937& random) {
  for (uint8_t& byte : picture.bytes) byte = static_cast<uint8_t>(random());
}

// Runs one method and the literal traversal on the same input and
// compares every byte of the pictures.
void ExpectSameAsLiteral(const MethodCase& m, const BitmapImage& source, double theta,
                         const unsigned char* fill, const std::string& what) {
  Bordered bordered(source);
  ASSERT_EQ(bordered.made, 1);
  Result result;
  ASSERT_EQ(m.method(bordered.image, result.image, theta, fill), 1) << what;
  LiteralResult expected = LiteralRotateCrop(bordered.image, cardimage::analysisState.geometry, theta,
                                             m.sampling, m.bitCount, fill);
  ASSERT_EQ(result.image.width, expected.width);
  ASSERT_EQ(result.image.height, expected.height);
  ASSERT_EQ(result.image.stride, expected.stride);
  ASSERT_EQ(result.image.imageSize, expected.stride * expected.height);
  EXPECT_EQ(result.image.rows, nullptr);
  std::vector<uint8_t> got = result.Bytes();
  if (m.bitCount == 24) {
    // Row padding is the frame's choice (zero); compare the pixels only.
    for (int y = 0; y < expected.height; ++y) {
      for (int b = 3 * expected.width; b < expected.stride; ++b) {
        ASSERT_EQ(got[y * expected.stride + b], 0) << what << " padding row " << y;
        expected.pixels[y * expected.stride + b] = 0;
      }
    }
  }
  for (size_t k = 0; k < got.size(); ++k) {
    if (got[k] != expected.pixels[k]) {
      ADD_FAILURE() << what << ": first difference at byte " << k << " (row " << k / expected.stride
                    << "): " << int(got[k]) << " vs " << int(expected.pixels[k]);
      return;
    }
  }
}

// Random pictures, outlines, centres, output sizes and angles: the
// orientation turns of the dispatcher (exact sines and cosines of 0 are
// where coinciding points and phases 0 and 10 show) and arbitrary ones.
TEST_P(TraversalTest, EveryMethodMatchesTheLiteralTraversal) {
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
      ExpectSameAsLiteral(m, picture.image, theta, fill,
                          std::string(m.name) + " trial " + std::to_string(trial));
    }
  }
}

// Widths and heights 1, 2, 5 and 6 (with and without the extra column and
// row), at the dispatcher's turns and a turned card: the frame visits
// every pixel in the literal order.
TEST_P(TraversalTest, SmallOutputSizesMatchTheLiteralTraversal) {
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
          ExpectSameAsLiteral(m, picture.image, theta, fill,
                              std::string(m.name) + " " + std::to_string(outW) + "x" + std::to_string(outH) +
                                  " theta " + std::to_string(theta));
        }
      }
    }
  }
}

// Rows are located and sampled in chunks of steps: wide outputs whose
// halves end just before, on and after a chunk boundary.
TEST_P(TraversalTest, WideOutputsMatchTheLiteralTraversalAcrossChunks) {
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
        ExpectSameAsLiteral(m, picture.image, theta, fill,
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
TEST_P(TraversalTest, CardShapedOutlinesMatchTheLiteralTraversal) {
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
      ExpectSameAsLiteral(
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
      ASSERT_EQ(cardimage::RotateCropNearest8(bordered.image, result.image, 0.0, fill), 1);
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
    ASSERT_EQ(method(bordered.image, result.image, 0.0, fill), 1);
    EXPECT_EQ(result.Row(2)[2], 10 * 10 + 11);
    EXPECT_EQ(result.Row(3)[3], 10 * 10 + 11);  // A: own phases (0, 0)
    EXPECT_EQ(result.Row(1)[1], 10 * 9 + 10);   // B: (10, 10) from (9, 8)
  }
}

// Step tables with c(1) and s(1) chosen so that point j = 1 of kind A at
// row distance 0 has the offsets (u, v).
struct OffsetTables {
  double c[2], s[2];
  OffsetTables(double u, double v) : c{0.0, u}, s{0.0, -v} {}
  cardimage::StepTables Tables() const { return {c, s}; }
};

struct Points {
  int32_t storage[5][2] = {};
  cardimage::SourcePoints points = {storage[0], storage[1], storage[2], storage[3], storage[4]};
};

// Negative offsets: nearest neighbour truncates the offset toward zero
// (centre 100, u = -2.75: x = 98), the interpolating methods truncate the
// position (X = 97.25: xi = 97, phase 2). Mirrored points subtract.
TEST_P(TraversalTest, NegativeOffsetsTruncateTheOffsetOrThePosition) {
  const int32_t left[20] = {}, right[20] = {199, 199, 199, 199, 199, 199, 199, 199, 199, 199,
                                            199, 199, 199, 199, 199, 199, 199, 199, 199, 199};
  const cardimage::CardOutline card = {100, 10, 0, 19, left, right, 256, nullptr, nullptr};
  using cardimage::PointKind;
  const OffsetTables negative(-2.75, 0.5), positive(2.75, -0.5);
  Points p;
  cardimage::LocatePoints<false, 8, PointKind::kA>(card, negative.Tables(), 0.0, 0.0, 2, p.points);
  EXPECT_EQ(p.points.x[1], 98);
  EXPECT_EQ(p.points.offset[1], (10 + 8) * 256 + 98 + 8);
  cardimage::LocatePoints<false, 8, PointKind::kB>(card, positive.Tables(), 0.0, 0.0, 2, p.points);
  EXPECT_EQ(p.points.offset[1], (10 + 8) * 256 + 98 + 8);

  cardimage::LocatePoints<true, 8, PointKind::kA>(card, negative.Tables(), 0.0, 0.0, 2, p.points);
  EXPECT_EQ(p.points.x[1], 97);
  EXPECT_EQ(p.points.phaseX[1], 2);
  EXPECT_EQ(p.points.offset[1], (10 + 8) * 256 + 97 + 8);
  EXPECT_EQ(p.points.phaseY[1], 5);
  cardimage::LocatePoints<true, 8, PointKind::kB>(card, positive.Tables(), 0.0, 0.0, 2, p.points);
  EXPECT_EQ(p.points.x[1], 97);
  EXPECT_EQ(p.points.phaseX[1], 2);
  EXPECT_EQ(p.points.offset[1], (10 + 8) * 256 + 97 + 8);
  EXPECT_EQ(p.points.phaseY[1], 5);
}

// The outline test of the interpolating methods is on the position as a
// double: X = -0.5 truncates to column 0 but is off the card; so is Y =
// -0.5; (3, 3) is on it.
TEST_P(TraversalTest, RealPointsLeftOfColumnZeroAreOffTheCard) {
  const int32_t left[20] = {},
                right[20] = {19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19, 19};
  const cardimage::CardOutline card = {0, 0, 0, 19, left, right, 256, nullptr, nullptr};
  struct Case {
    double u, v;
    int onCard;
  } cases[] = {{-0.5, 3.0, 0}, {0.5, -0.5, 0}, {3.0, 3.0, 1}};
  for (const Case& c : cases) {
    const OffsetTables tables(c.u, c.v);
    Points p;
    cardimage::LocatePoints<true, 8, cardimage::PointKind::kA>(card, tables.Tables(), 0.0, 0.0, 2, p.points);
    EXPECT_EQ(p.points.onCard[1], c.onCard) << c.u << ", " << c.v;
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
    ASSERT_EQ(m.method(bordered.image, result.image, 0.0, fill), 1) << m.name;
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
      EXPECT_EQ(m.method(bordered.image, result.image, 0.0, fill), 0) << m.name;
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
    EXPECT_EQ(cardimage::RotateCropBicubic8(bordered.image, result.image, 0.3, fill), 0);
    EXPECT_EQ(result.image.pixels, nullptr);
  }
}

}  // namespace
}  // namespace rotatecrop_test
