// Shared helpers of the analysis tests: pictures drawn by hand or by the
// synthetic scan generator, and a fixture that runs the analysis stages
// on the process-wide state and releases it after every test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "BitmapImage.h"
#include "analysis/analysis_state.h"
#include "image/wrap_pixel_buffer.h"

namespace cardimage_test {

// An 8, 24 or 1-bit picture owned by the test, with its row table.
struct TestPicture {
  std::vector<unsigned char> pixels;
  BitmapImage image{};

  TestPicture(int width, int height, int bitCount) {
    int stride = bitCount == 24  ? (3 * width + 3) & ~3
                 : bitCount == 8 ? (width + 3) & ~3
                                 : (width + 31) / 32 * 4;
    // Exactly the picture's bytes, so that a read beyond them shows under
    // AddressSanitizer.
    pixels.assign(static_cast<size_t>(stride) * (height > 0 ? height : 0), 0);
    cardimage::WrapPixelBuffer(pixels.data(), width, height, bitCount, &image);
  }
  ~TestPicture() { free(image.rows); }
  TestPicture(const TestPicture&) = delete;
  TestPicture& operator=(const TestPicture&) = delete;

  // Sets pixel (x, y) to a gray level (24 bit: all three bytes; 1 bit:
  // set when level >= 128).
  void Set(int x, int y, int level) {
    unsigned char* row = image.rows[y];
    switch (image.bitCount) {
      case 8:
        row[x] = static_cast<unsigned char>(level);
        break;
      case 24:
        for (int k = 0; k < 3; ++k) row[3 * x + k] = static_cast<unsigned char>(level);
        break;
      case 1:
        if (level >= 128)
          row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        else
          row[x / 8] &= static_cast<unsigned char>(~(0x80 >> (x % 8)));
        break;
    }
  }
  // Fills columns x0..x1 of rows y0..y1 (inclusive).
  void Fill(int x0, int y0, int x1, int y1, int level) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, level);
  }
};

// Runs on a clean analysis state and releases it afterwards; the side
// lines and other persisting values are zeroed so that tests do not see
// each other's pictures.
class AnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cardimage::ReleaseAnalysisState();
    cardimage::analysisState = cardimage::AnalysisState{};
  }
  void TearDown() override { cardimage::ReleaseAnalysisState(); }

  // Prepares the state for picture as the pipeline does: lists emptied,
  // the scan window the whole picture.
  static void Prepare(const BitmapImage& picture) {
    cardimage::ResetAnalysisState(&picture);
    cardimage::analysisState.scanWindow = {0, picture.width - 1, 0, picture.height - 1};
  }

  // The four stages in order; returns how many returned 1 (4 = all).
  static int RunStages(const BitmapImage& picture);
};

// Segment lists built by hand for the line and selection tests.
struct SegmentFixture {
  std::vector<cardimage::EdgeSegment> segments;
  std::vector<cardimage::EdgePoint> points;
  cardimage::SegmentList list{};

  // One segment per mean point, each holding `perSegment` copies of it.
  void AddMeans(const std::vector<cardimage::EdgePoint>& means, int perSegment = 6);
  // Segments of the given sizes over consecutive points.
  void AddPoints(const std::vector<cardimage::EdgePoint>& pts, const std::vector<int>& sizes);
  cardimage::SegmentList& List();
};

// Copies src's segments into one of the state's lists (which the state
// frees), keeping their point references.
void CopyIntoStateList(cardimage::SegmentList& stateList, const cardimage::SegmentList& src);

}  // namespace cardimage_test
