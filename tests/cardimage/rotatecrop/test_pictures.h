// Small pictures and card outlines for the rotate-and-crop tests.
#pragma once

#include <stdint.h>
#include <stdlib.h>

#include <vector>

#include "BitmapImage.h"
#include "analysis/analysis_state.h"
#include "rotatecrop/rotate_crop.h"

namespace rotatecrop_test {

inline int StrideFor(int width, int bitCount) {
  if (bitCount == 24) return (3 * width + 3) & ~3;
  if (bitCount == 8) return (width + 3) & ~3;
  return (width + 31) / 32 * 4;
}

// A picture that owns its bytes and its row table.
struct TestPicture {
  std::vector<uint8_t> bytes;
  std::vector<unsigned char*> rowTable;
  BitmapImage image{};

  TestPicture(int width, int height, int bitCount) {
    image.width = width;
    image.height = height;
    image.bitCount = bitCount;
    image.stride = StrideFor(width, bitCount);
    image.imageSize = image.stride * height;
    bytes.assign(static_cast<size_t>(image.imageSize), 0);
    image.pixels = bytes.data();
    for (int y = 0; y < height; ++y) rowTable.push_back(image.pixels + y * image.stride);
    image.rows = rowTable.data();
  }
  uint8_t& At(int x, int y, int channel = 0) {
    return bytes[y * image.stride + x * (image.bitCount / 8) + channel];
  }
  void SetBit(int x, int y, bool on) {
    uint8_t& byte = bytes[y * image.stride + x / 8];
    byte = on ? (byte | (0x80 >> (x % 8))) : (byte & ~(0x80 >> (x % 8)));
  }
};

inline bool BitAt(const uint8_t* row, int x) { return (row[x / 8] & (0x80 >> (x % 8))) != 0; }

// The border copy of a picture, released with the object.
struct Bordered {
  BitmapImage image{};
  int made = 0;
  explicit Bordered(const BitmapImage& source) { made = cardimage::ExtendBorder(source, image); }
  ~Bordered() {
    free(image.rows);
    free(image.pixels);
  }
};

// A result record released with the object.
struct Result {
  BitmapImage image{};
  ~Result() { free(image.pixels); }
  const uint8_t* Row(int y) const { return image.pixels + y * image.stride; }
  std::vector<uint8_t> Bytes() const {
    return std::vector<uint8_t>(image.pixels, image.pixels + image.imageSize);
  }
};

// Sets CardGeometry to an outline with the given centre and output size
// (sideLength1 = height, sideLength2 = width as the methods read them),
// spans kept in spans (which must outlive the use).
inline void SetGeometry(std::vector<cardimage::RowSpan>& spans, int centerX, int centerY, int outWidth,
                        int outHeight, int firstRow, int lastRow) {
  cardimage::CardGeometry& g = cardimage::analysisState.geometry;
  g.centerX = centerX;
  g.centerY = centerY;
  g.sideLength1 = outHeight;
  g.sideLength2 = outWidth;
  g.firstRow = firstRow;
  g.lastRow = lastRow;
  g.rowSpans = spans.data();
  g.rowSpanCount = lastRow - firstRow + 1;
  g.rowSpanCapacity = static_cast<int>(spans.size());
}

// An outline that covers the whole of a width x height picture.
inline void SetWholePictureGeometry(std::vector<cardimage::RowSpan>& spans, int width, int height,
                                    int centerX, int centerY, int outWidth, int outHeight) {
  spans.assign(height, cardimage::RowSpan{0, width - 1});
  SetGeometry(spans, centerX, centerY, outWidth, outHeight, 0, height - 1);
}

}  // namespace rotatecrop_test
