// The synthetic scan generator that the tests and benchmarks measure
// against: its truth matches the pixels, and its bytes are the same on
// every target (the fingerprints below hold natively and under Wine).
#include <math.h>

#include "analysis_fixture.h"
#include "synthetic_scan.h"

namespace cardimage_test {
namespace {

// Xor comes before the multiply and uint32_t arithmetic wraps by definition, so the result depends
// only on the bytes and their order. An empty vector gives the start value.
uint32_t Fingerprint(const std::vector<uint8_t>& bytes) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
  return h;
}

TEST(SyntheticScanTest, UprightCardCoversItsPixelsWhole) {
  // 600 x 300 centred on (350, 250): columns 50..650 and rows 100..400.
  synthscan::SyntheticScanRecipe recipe = synthscan::CenteredCardRecipe(700, 500, 8, 600, 300, 0.0);
  // The edges fall on whole pixels: 350 - 300 = 50 and 250 - 150 = 100.
  recipe.centerX = 350;
  recipe.centerY = 250;
  // Print or texture would change card levels, and the corner pixels below are held to at least
  // 212.
  recipe.withPrint = false;
  recipe.cardTexture = 0;
  synthscan::SyntheticScan scan = synthscan::MakeSyntheticScan(recipe);
  ASSERT_EQ(scan.stride, 700);
  auto at = [&](int x, int y) { return scan.pixels[static_cast<size_t>(y) * scan.stride + x]; };
  // Both ends count as card: columns 50 and 650 are bright while 49 and 651 are background, so 601
  // columns are covered.
  EXPECT_GE(at(50, 100), 212);
  EXPECT_GE(at(650, 400), 212);
  EXPECT_LE(at(49, 250), 52);
  EXPECT_LE(at(651, 250), 52);
  EXPECT_LE(at(350, 99), 52);
  EXPECT_EQ(scan.truth.corners[0].x, 50.0);
  EXPECT_EQ(scan.truth.corners[0].y, 100.0);
  EXPECT_EQ(scan.truth.corners[2].x, 650.0);
  EXPECT_EQ(scan.truth.corners[2].y, 400.0);
}

TEST(SyntheticScanTest, TurnAndSkewConvention) {
  // A positive angle puts the bottom-left corner right of the top-left.
  synthscan::SyntheticScan scan =
      synthscan::MakeSyntheticScan(synthscan::CenteredCardRecipe(800, 600, 8, 600, 380, 3.0));
  EXPECT_GT(scan.truth.corners[3].x, scan.truth.corners[0].x);
  EXPECT_EQ(scan.truth.skewDegrees, 3.0);
  scan = synthscan::MakeSyntheticScan(synthscan::CenteredCardRecipe(80, 60, 8, 60, 38, -7.0));
  // The truth gives the angle within one full turn: -7 + 360 = 353.
  EXPECT_EQ(scan.truth.skewDegrees, 353.0);
}

TEST(SyntheticScanTest, SameBytesOnEveryTarget) {
  struct Case {
    int bitCount;
    double angle;
    uint32_t fingerprint;
  };
  // One case a depth, turned both ways. A change to the generator's output shows up here as new
  // fingerprints.
  const Case cases[] = {
      {8, 3.0, 2462747136u},
      {24, -7.0, 2183927020u},
      {1, 10.0, 760292796u},
  };
  for (const Case& c : cases) {
    synthscan::SyntheticScan scan = synthscan::MakeSyntheticScan(
        synthscan::CenteredCardRecipe(400, 300, c.bitCount, 330, 210, c.angle, 42));
    EXPECT_EQ(Fingerprint(scan.pixels), c.fingerprint) << c.bitCount;
  }
}

TEST(SyntheticScanTest, OwnSineAndCosineAgreeWithTheLibrary) {
  // Two full turns either way. In steps of 7.3 only the first angle, -720, is a multiple of 90.
  for (double d = -720.0; d <= 720.0; d += 7.3) {
    double s = 0.0, c = 0.0;
    synthscan::SineCosineDegrees(d, &s, &c);
    EXPECT_NEAR(s, sin(d * 3.14159265358979323846 / 180.0), 1e-14) << d;
    EXPECT_NEAR(c, cos(d * 3.14159265358979323846 / 180.0), 1e-14) << d;
  }
}

TEST(SyntheticScanTest, UnsupportedRequestsGiveAnEmptyScan) {
  synthscan::SyntheticScanRecipe recipe = synthscan::CenteredCardRecipe(40, 30, 32, 20, 10, 0.0);
  EXPECT_TRUE(synthscan::MakeSyntheticScan(recipe).pixels.empty());
  // The depth is made valid again first, so that the zero height alone causes the second refusal.
  recipe.bitCount = 8;
  recipe.height = 0;
  EXPECT_TRUE(synthscan::MakeSyntheticScan(recipe).pixels.empty());
  // Rows round up to whole bytes, then to a multiple of four: 33 bits take 5 bytes, stored as 8; 5
  // x 24 bits take 15, stored as 16.
  EXPECT_EQ(synthscan::ScanStride(33, 1), 8);
  EXPECT_EQ(synthscan::ScanStride(5, 24), 16);
}

}  // namespace
}  // namespace cardimage_test
