// The pictures themselves: CarvellEx's result for synthetic scans of every
// depth and method, cards turned a little and a lot, a quarter turn and a
// half turn (a card in the orientation band), each against the FNV-1a
// hash of the bytes the library has always given for it. Every form of the
// rotate-and-crop methods that a build ships runs here through the
// library's own choice (the plain form in a portable build); the
// comparisons of the forms with each other are in the rotate-and-crop
// tests.
#include <gtest/gtest.h>

#include <stdint.h>

#include <vector>

#include "pipeline/carvell_pipeline.h"
#include "pipeline/snapshot_file.h"
#include "rotatecrop/method_variants.h"
#include "synthetic_scan.h"

namespace pipeline_test {
namespace {

struct GoldenCase {
  int width, height, cardWidth, cardHeight;
  double angle;  // degrees
  int bitCount, mode;
  int resultWidth, resultHeight;
  uint64_t hash;  // of the result's imageSize bytes
};

// FNV-1a, 64 bits.
uint64_t HashBytes(const uint8_t* bytes, size_t count) {
  uint64_t hash = 14695981039346656037ull;
  for (size_t k = 0; k < count; ++k) hash = (hash ^ bytes[k]) * 1099511628211ull;
  return hash;
}

size_t StrideOf(int width, int bitCount) {
  const size_t bits = static_cast<size_t>(width) * bitCount;
  return (bits + 31) / 32 * 4;
}

// Scans of width x height with a card of cardWidth x cardHeight turned by
// angle (seed 5), and what CarvellEx gives for them at threshold 160.
const GoldenCase kCases[] = {
    {640, 480, 500, 330, 0.0, 8, 1, 329, 499, 0x777e5af5bdf13112ull},
    {640, 480, 500, 330, 0.0, 8, 2, 329, 499, 0x2791863f7f9e6b1dull},
    {640, 480, 500, 330, 0.0, 8, 3, 329, 499, 0xece19b1c7a5a475aull},
    {640, 480, 500, 330, 0.0, 24, 1, 329, 499, 0xf31db13236fce49cull},
    {640, 480, 500, 330, 0.0, 24, 2, 329, 499, 0xb0424a236c7ffb50ull},
    {640, 480, 500, 330, 0.0, 24, 3, 329, 499, 0x255832ea2dcb124cull},
    {640, 480, 500, 330, 0.0, 1, 2, 330, 500, 0xf398dbe6edf468b2ull},
    {640, 480, 500, 330, 2.5, 8, 1, 329, 499, 0x1752aae8f22beb7dull},
    {640, 480, 500, 330, 2.5, 8, 2, 329, 499, 0x81fdae53f08ea1f6ull},
    {640, 480, 500, 330, 2.5, 8, 3, 329, 499, 0x7cf298af5742c2d9ull},
    {640, 480, 500, 330, 2.5, 24, 1, 329, 499, 0xfef6412cd445466full},
    {640, 480, 500, 330, 2.5, 24, 2, 329, 499, 0x7dd48f966d419090ull},
    {640, 480, 500, 330, 2.5, 24, 3, 329, 499, 0xd8800027d8cf32a1ull},
    {640, 480, 500, 330, 2.5, 1, 2, 330, 500, 0xccab4cb8c852b62aull},
    {640, 480, 500, 330, -6.0, 8, 1, 330, 499, 0x64073b07fc9a0c68ull},
    {640, 480, 500, 330, -6.0, 8, 2, 330, 499, 0x25329a37c7fbf7f7ull},
    {640, 480, 500, 330, -6.0, 8, 3, 330, 499, 0x82fc3d3dd011e907ull},
    {640, 480, 500, 330, -6.0, 24, 1, 330, 499, 0x922408812e4114a2ull},
    {640, 480, 500, 330, -6.0, 24, 2, 330, 499, 0x198c12c78528b83aull},
    {640, 480, 500, 330, -6.0, 24, 3, 330, 499, 0x42058f74c8921dffull},
    {640, 480, 500, 330, -6.0, 1, 2, 330, 500, 0x053a66275a5cbc39ull},
    {640, 480, 500, 330, 11.0, 8, 1, 330, 499, 0x9224e1a925929e85ull},
    {640, 480, 500, 330, 11.0, 8, 2, 330, 499, 0xc5fbdb31673a17f1ull},
    {640, 480, 500, 330, 11.0, 8, 3, 330, 499, 0x95fc98ef9caed5deull},
    {640, 480, 500, 330, 11.0, 24, 1, 330, 499, 0x254b5da9483de0edull},
    {640, 480, 500, 330, 11.0, 24, 2, 330, 499, 0x47a6146d78673f6cull},
    {640, 480, 500, 330, 11.0, 24, 3, 330, 499, 0xc332bdfd700d58d8ull},
    {640, 480, 500, 330, 11.0, 1, 2, 331, 499, 0x98c23c86cb76e8a7ull},
    {480, 640, 330, 500, 1.5, 8, 1, 500, 329, 0x9fa5cdd3727912e4ull},
    {480, 640, 330, 500, 1.5, 8, 2, 500, 329, 0xecc3a0def6c71c05ull},
    {480, 640, 330, 500, 1.5, 8, 3, 500, 329, 0xe1eef86dba654604ull},
    {480, 640, 330, 500, 1.5, 24, 1, 500, 329, 0xe1a0ade5794c9f72ull},
    {480, 640, 330, 500, 1.5, 24, 2, 500, 329, 0x6cb13bd0d067fe53ull},
    {480, 640, 330, 500, 1.5, 24, 3, 500, 329, 0xbc523b20f7dddceaull},
    {480, 640, 330, 500, 1.5, 1, 2, 500, 330, 0x068c4c9ea7e079e3ull},
    {1000, 1300, 760, 1100, -2.0, 8, 1, 1100, 759, 0x26ebca164db5b1f3ull},
    {1000, 1300, 760, 1100, -2.0, 8, 2, 1100, 759, 0xba5f101a543b45c6ull},
    {1000, 1300, 760, 1100, -2.0, 8, 3, 1100, 759, 0x01c5c7d2fe915b1eull},
    {1000, 1300, 760, 1100, -2.0, 24, 1, 1100, 759, 0x835bc8f136d0ddf3ull},
    {1000, 1300, 760, 1100, -2.0, 24, 2, 1100, 759, 0x0a0a90745112437cull},
    {1000, 1300, 760, 1100, -2.0, 24, 3, 1100, 759, 0x5253f8c1a8cbbbe8ull},
    {1000, 1300, 760, 1100, -2.0, 1, 2, 1100, 760, 0x3d42c8de31481313ull},
};

class GoldenPicturesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    snapshots_ = cardimage::SetSnapshotFilesEnabled(false);
    variant_ = cardimage::UseMethodVariant(cardimage::MethodVariant::kPlain);
  }
  void TearDown() override {
    cardimage::SetSnapshotFilesEnabled(snapshots_);
    cardimage::UseMethodVariant(variant_);
  }

 private:
  bool snapshots_ = true;
  cardimage::MethodVariant variant_ = cardimage::MethodVariant::kPlain;
};

const char* const kVariantNames[] = {"plain", "SSE2", "AVX2", "AVX-512"};

void ExpectGolden(const GoldenCase& c, cardimage::MethodVariant variant) {
  cardimage::UseMethodVariant(variant);
  const synthscan::SyntheticScan scan = synthscan::MakeSyntheticScan(
      synthscan::CenteredCardRecipe(c.width, c.height, c.bitCount, c.cardWidth, c.cardHeight, c.angle, 5));
  std::vector<uint8_t> buffer = scan.pixels;
  int width = scan.width, height = scan.height;
  cardimage::StoreCarvellThreshold(160);
  const int done = cardimage::RunCarvell(buffer.data(), &width, &height, c.bitCount, c.mode);
  const uint64_t hash = HashBytes(buffer.data(), StrideOf(width, c.bitCount) * static_cast<size_t>(height));
  EXPECT_TRUE(done == 1 && width == c.resultWidth && height == c.resultHeight && hash == c.hash)
      << kVariantNames[static_cast<int>(variant)] << " form, " << c.width << " x " << c.height
      << " scan, card " << c.cardWidth << " x " << c.cardHeight << " at " << c.angle << " degrees, "
      << c.bitCount << " bit, method " << c.mode << ": done " << done << ", " << width << " x " << height
      << ", hash 0x" << std::hex << hash;
}

TEST_F(GoldenPicturesTest, ResultsAreTheBytesTheyHaveAlwaysBeen) {
  const cardimage::MethodVariant variants[] = {
      cardimage::MethodVariant::kPlain, cardimage::MethodVariant::kSse2, cardimage::MethodVariant::kAvx2,
      cardimage::MethodVariant::kAvx512};
  for (const GoldenCase& c : kCases) {
    for (cardimage::MethodVariant variant : variants) {
      if (cardimage::MethodVariantAvailable(variant)) ExpectGolden(c, variant);
    }
  }
}

}  // namespace
}  // namespace pipeline_test
