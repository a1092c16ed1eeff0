// The sixteen-at-a-time bright pixel search against the pixel-by-pixel one,
// for grey, colour and 1-bit pixels: rows and column blocks of random levels,
// windows that start and end inside and across blocks of sixteen, and
// thresholds at and beyond the ends of the byte range.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "analysis/bright_search.h"

namespace {

int NaiveFromLeft(const std::vector<unsigned char>& row, int left, int right, int threshold) {
  for (int x = left; x <= right; ++x)
    if (row[x] >= threshold) return x;
  return -1;
}

int NaiveFromRight(const std::vector<unsigned char>& row, int left, int right, int threshold) {
  for (int x = right; x >= left; --x)
    if (row[x] >= threshold) return x;
  return -1;
}

// first and last of a column search against the pixel-by-pixel one;
// bright(y, x) tells whether pixel (x, y) reaches the threshold.
template <class Bright>
void ExpectColumnSearch(int x0, int top, int bottom, Bright bright,
                        const int (&first)[cardimage::kBrightColumns],
                        const int (&last)[cardimage::kBrightColumns], int trial) {
  for (int k = 0; k < cardimage::kBrightColumns; ++k) {
    int expectFirst = -1, expectLast = -1;
    for (int y = top; y <= bottom && expectFirst < 0; ++y)
      if (bright(y, x0 + k)) expectFirst = y;
    for (int y = bottom; y >= top && expectLast < 0; --y)
      if (bright(y, x0 + k)) expectLast = y;
    ASSERT_EQ(first[k], expectFirst) << "trial " << trial << " column " << k;
    ASSERT_EQ(last[k], expectLast) << "trial " << trial << " column " << k;
  }
}

// The row searches of row y and the column search of x0 .. x0 + 15
// against the pixel-by-pixel ones, for any pixel format.
template <class Sampler>
void ExpectRowAndColumnSearches(const std::vector<const unsigned char*>& rows, Sampler gray, int y, int left,
                                int right, int x0, int top, int bottom, int threshold, int trial) {
  int fromLeft = -1, fromRight = -1;
  for (int x = left; x <= right && fromLeft < 0; ++x)
    if (gray(rows[y], x) >= threshold) fromLeft = x;
  for (int x = right; x >= left && fromRight < 0; --x)
    if (gray(rows[y], x) >= threshold) fromRight = x;
  ASSERT_EQ(cardimage::FirstBrightFromLeft(rows[y], left, right, threshold, gray), fromLeft) << trial;
  ASSERT_EQ(cardimage::FirstBrightFromRight(rows[y], left, right, threshold, gray), fromRight) << trial;
  int first[cardimage::kBrightColumns], last[cardimage::kBrightColumns];
  cardimage::BrightInColumns(rows.data(), x0, top, bottom, threshold, gray, first, last);
  ExpectColumnSearch(
      x0, top, bottom, [&](int row, int x) { return gray(rows[row], x) >= threshold; }, first, last, trial);
}

TEST(BrightSearchTest, RowsMatchThePixelByPixelSearch) {
  std::mt19937 random(5);
  const int thresholds[] = {-3, 0, 1, 2, 127, 128, 200, 254, 255, 256, 1000};
  for (int trial = 0; trial < 400; ++trial) {
    const int width = 1 + static_cast<int>(random() % 90);
    std::vector<unsigned char> row(width);
    // Mostly dark rows with a few bright pixels, so the search runs long.
    for (unsigned char& level : row)
      level = static_cast<unsigned char>(random() % 8 == 0 ? random() : random() % 40);
    const int left = static_cast<int>(random() % width);
    const int right = static_cast<int>(random() % width);
    for (int threshold : thresholds) {
      ASSERT_EQ(cardimage::FirstBrightFromLeft(row.data(), left, right, threshold, cardimage::GraySampler8{}),
                NaiveFromLeft(row, left, right, threshold))
          << "trial " << trial << " threshold " << threshold;
      ASSERT_EQ(
          cardimage::FirstBrightFromRight(row.data(), left, right, threshold, cardimage::GraySampler8{}),
          NaiveFromRight(row, left, right, threshold))
          << "trial " << trial << " threshold " << threshold;
    }
  }
}

TEST(BrightSearchTest, ColumnBlocksMatchThePixelByPixelSearch) {
  std::mt19937 random(6);
  const int width = 40, height = 30;
  std::vector<unsigned char> pixels(width * height);
  std::vector<const unsigned char*> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = pixels.data() + y * width;
  for (int trial = 0; trial < 200; ++trial) {
    for (unsigned char& level : pixels)
      level = static_cast<unsigned char>(random() % 16 == 0 ? random() : random() % 60);
    const int x0 = static_cast<int>(random() % (width - 15));
    const int top = static_cast<int>(random() % height), bottom = static_cast<int>(random() % height);
    for (int threshold : {0, 1, 100, 255, 256}) {
      int first[cardimage::kBrightColumns], last[cardimage::kBrightColumns];
      cardimage::BrightInColumns(rows.data(), x0, top, bottom, threshold, cardimage::GraySampler8{}, first,
                                 last);
      ExpectColumnSearch(
          x0, top, bottom, [&](int row, int x) { return rows[row][x] >= threshold; }, first, last, trial);
    }
  }
}

// The colour search skips pixels whose bytes all stay below the
// threshold, which holds because no gray level exceeds its largest channel.
TEST(BrightSearchTest, NoGrayLevelExceedsItsLargestChannel) {
  const cardimage::LumaTables& t = cardimage::GetLumaTables();
  for (int m = 0; m < 256; ++m) ASSERT_LE((t.red[m] + t.green[m] + t.blue[m]) >> 10, m) << m;
}

TEST(BrightSearchTest, ColourRowsAndColumnsMatchThePixelByPixelSearch) {
  std::mt19937 random(8);
  const cardimage::GraySampler24 gray{&cardimage::GetLumaTables()};
  const int width = 60, height = 24;
  std::vector<unsigned char> pixels(3 * width * height);
  std::vector<const unsigned char*> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = pixels.data() + 3 * y * width;
  for (int trial = 0; trial < 200; ++trial) {
    // Dark pixels, some with one bright channel (bright bytes, dark gray).
    for (unsigned char& level : pixels)
      level = static_cast<unsigned char>(random() % 12 == 0 ? random() : random() % 50);
    const int y = static_cast<int>(random() % height);
    const int left = static_cast<int>(random() % width), right = static_cast<int>(random() % width);
    const int x0 = static_cast<int>(random() % (width - 15));
    const int top = static_cast<int>(random() % height), bottom = static_cast<int>(random() % height);
    for (int threshold : {0, 1, 60, 120, 200, 255, 256}) {
      ExpectRowAndColumnSearches(rows, gray, y, left, right, x0, top, bottom, threshold, trial);
    }
  }
}

TEST(BrightSearchTest, OneBitRowsAndColumnsMatchThePixelByPixelSearch) {
  std::mt19937 random(9);
  const cardimage::GraySampler1 gray;
  const int width = 300, height = 20, stride = (width + 7) / 8;
  std::vector<unsigned char> pixels(stride * height);
  std::vector<const unsigned char*> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = pixels.data() + y * stride;
  for (int trial = 0; trial < 300; ++trial) {
    // Rows mostly clear, so the search skips whole bytes and blocks.
    for (unsigned char& byte : pixels) byte = static_cast<unsigned char>(random() % 40 == 0 ? random() : 0);
    const int y = static_cast<int>(random() % height);
    const int left = static_cast<int>(random() % width), right = static_cast<int>(random() % width);
    const int x0 = static_cast<int>(random() % (width - 15));
    const int top = static_cast<int>(random() % height), bottom = static_cast<int>(random() % height);
    for (int threshold : {0, 1, 255, 256}) {
      ExpectRowAndColumnSearches(rows, gray, y, left, right, x0, top, bottom, threshold, trial);
    }
  }
}

}  // namespace
