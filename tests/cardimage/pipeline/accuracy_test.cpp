// Accuracy of the whole pipeline on synthetic scans of cards turned by
// -10 to +10 degrees, for every method and depth: the result's size lies
// within 2 pixels of the true card size (in the orientation the
// dispatcher chooses), and the card reaches to within 2 pixels of the
// result's border on each side (measured as the outermost rows and columns
// that are mostly fill colour). The worst figures are printed per method.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <string>

#include "pipeline/carvell_pipeline.h"
#include "pipeline_fixture.h"
#include "rotatecrop/rotate_crop.h"

namespace pipeline_test {
namespace {

const int kSizeTolerance = 2;    // pixels
const int kMarginTolerance = 2;  // pixels

// The result picture as the caller sees it.
struct Picture {
  const uint8_t* pixels;
  int width, height, bitCount, stride;
  bool IsFill(int x, int y) const {
    const uint8_t* row = pixels + y * stride;
    if (bitCount == 1) return (row[x / 8] & (0x80 >> (x % 8))) == 0;
    if (bitCount == 8) return row[x] == 0;
    return row[3 * x] == 0 && row[3 * x + 1] == 0 && row[3 * x + 2] == 0;
  }
};

int StrideOf(int width, int bitCount) {
  if (bitCount == 24) return (3 * width + 3) & ~3;
  if (bitCount == 8) return (width + 3) & ~3;
  return (width + 31) / 32 * 4;
}

// Outermost lines (rows when alongRows) from one side that are mostly fill.
int FillMargin(const Picture& p, bool alongRows, bool fromEnd) {
  const int lines = alongRows ? p.height : p.width;
  const int length = alongRows ? p.width : p.height;
  int margin = 0;
  for (int k = 0; k < lines; ++k) {
    const int line = fromEnd ? lines - 1 - k : k;
    int fill = 0;
    for (int t = 0; t < length; ++t) fill += alongRows ? p.IsFill(t, line) : p.IsFill(line, t);
    if (2 * fill <= length) break;
    ++margin;
  }
  return margin;
}

struct Worst {
  int sizeError = 0;
  int margin = 0;
  int runs = 0;
};

std::map<std::string, Worst> worstByMethod;

void Measure(const synthscan::SyntheticScanRecipe& recipe, int mode, const std::string& method) {
  CallerPicture scan = FromRecipe(recipe);
  int width = scan.width, height = scan.height;
  const std::string what = method + " " + std::to_string(recipe.bitCount) + "-bit " +
                           std::to_string(recipe.width) + "x" + std::to_string(recipe.height) + " at " +
                           std::to_string(recipe.angleDegrees);
  ASSERT_EQ(cardimage::RunCarvell(scan.pixels.data(), &width, &height, recipe.bitCount, mode), 1) << what;

  // The side nearer to vertical at the leftmost corner is the card's
  // height; the band keeps the orientation, otherwise the sides exchange.
  const int side1 = static_cast<int>(recipe.cardHeight), side2 = static_cast<int>(recipe.cardWidth);
  const bool band = side1 >= cardimage::kBandSide1Min && side1 <= cardimage::kBandSide1Max &&
                    side2 >= cardimage::kBandSide2Min && side2 <= cardimage::kBandSide2Max;
  const int expectedWidth = band ? side2 : side1;
  const int expectedHeight = band ? side1 : side2;
  const int sizeError = std::max(abs(width - expectedWidth), abs(height - expectedHeight));
  EXPECT_LE(sizeError, kSizeTolerance) << what << ": " << width << " x " << height;

  const Picture result = {scan.pixels.data(), width, height, recipe.bitCount,
                          StrideOf(width, recipe.bitCount)};
  const int margins[4] = {FillMargin(result, true, false), FillMargin(result, true, true),
                          FillMargin(result, false, false), FillMargin(result, false, true)};
  const int margin = *std::max_element(margins, margins + 4);
  EXPECT_LE(margin, kMarginTolerance) << what << ": margins top " << margins[0] << " bottom " << margins[1]
                                      << " left " << margins[2] << " right " << margins[3];
  Worst& worst = worstByMethod[method + " " + std::to_string(recipe.bitCount) + "-bit"];
  worst.sizeError = std::max(worst.sizeError, sizeError);
  worst.margin = std::max(worst.margin, margin);
  ++worst.runs;
}

class AccuracyTest : public InEmptyFolderTest {
 protected:
  static void TearDownTestSuite() {
    for (const auto& entry : worstByMethod) {
      printf("accuracy %-16s worst size error %d px, worst fill margin %d px (%d scans)\n",
             entry.first.c_str(), entry.second.sizeError, entry.second.margin, entry.second.runs);
    }
  }
};

const struct {
  const char* name;
  int mode;
} kMethods[] = {{"bicubic", 1}, {"bilinear", 2}, {"nearest", 3}};

const double kAngles[] = {-10.0, -7.5, -5.0, -3.0, -1.0, 0.0, 0.5, 2.0, 4.5, 7.0, 10.0};

// The device's size (a card in the band, kept in its orientation) and a
// smaller card (turned a quarter turn), 8 bits.
TEST_F(AccuracyTest, GreyScans) {
  for (const auto& m : kMethods) {
    for (double angle : kAngles) {
      Measure(synthscan::CenteredCardRecipe(1300, 900, 8, 1100, 700, angle, 11), m.mode, m.name);
      Measure(synthscan::CenteredCardRecipe(640, 480, 8, 500, 320, angle, 12), m.mode, m.name);
    }
  }
}

TEST_F(AccuracyTest, ColourAndOneBitScans) {
  for (double angle : {-10.0, -4.0, 0.0, 3.0, 8.5}) {
    for (const auto& m : kMethods)
      Measure(synthscan::CenteredCardRecipe(640, 480, 24, 500, 320, angle, 13), m.mode, m.name);
    Measure(synthscan::CenteredCardRecipe(640, 480, 1, 500, 320, angle, 14), 2, "1-bit");
    Measure(synthscan::CenteredCardRecipe(1300, 900, 1, 1100, 700, angle, 15), 2, "1-bit");
  }
}

TEST_F(AccuracyTest, LargeScans) {
  for (double angle : {-7.0, 3.0}) {
    for (const auto& m : kMethods)
      Measure(synthscan::CenteredCardRecipe(2600, 1800, 8, 2200, 1400, angle, 16), m.mode, m.name);
  }
}

}  // namespace
}  // namespace pipeline_test
