// Result pictures: record, allocation and fill.
#include "rotatecrop/result_picture.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "analysis/analysis_state.h"
#include "image/bitmap_stride.h"
#include "rotatecrop/rotate_crop.h"

namespace cardimage {

// Describes, allocates and fills the picture that a traversal then writes the card into.
// MakeResultPicture runs the steps in order: record, buffer, fill, slack. The record and the fill
// can also be called alone, so that a caller with its own buffer can compare imageSize with its
// capacity before it sets pixels and fills them.
bool SetResultRecord(int width, int height, int bitCount, BitmapImage& result) {
  if (width < 1 || height < 1) return false;
  int stride = 0;
  if (!ComputeStride(width, bitCount, &stride)) return false;
  const int64_t imageSize = static_cast<int64_t>(stride) * height;
  // The product is taken in 64 bits so that this test sees its true value: a stride of 60000 by
  // 40000 rows is 2400000000, over INT32_MAX, and is refused before any field of result changes.
  if (imageSize > INT32_MAX) return false;

  result.width = width;
  result.height = height;
  result.bitCount = bitCount;
  result.stride = stride;
  result.imageSize = static_cast<int32_t>(imageSize);
  result.rows = nullptr;
  return true;
}

void FillResultPixels(const BitmapImage& result, const unsigned char* fillColor, bool fillPixels) {
  const int width = result.width;
  const int stride = result.stride;
  if (!fillPixels && result.bitCount != 1) {
    // Only the bytes after each row's last pixel: zero for 24 bits, the
    // fill byte for 8 bits (its fill covers every byte of the buffer).
    const int pixelBytes = width * (result.bitCount / 8);
    // With 5 pixels of 24 bits in a stride of 16, pixelBytes is 15 and one byte a row is padding.
    const size_t padding = static_cast<size_t>(stride - pixelBytes);
    const int value = result.bitCount == 24 ? 0 : fillColor[0];
    if (padding == 0) return;
    for (int y = 0; y < result.height; ++y) {
      memset(result.pixels + static_cast<size_t>(y) * stride + pixelBytes, value, padding);
    }
    return;
  }
  if (result.bitCount == 24) {
    unsigned char* first = result.pixels;
    // The first row is built pixel by pixel and serves as the pattern for the rows below, which
    // copy its whole stride, zero padding included.
    for (int x = 0; x < width; ++x) memcpy(first + 3 * x, fillColor, 3);
    memset(first + 3 * width, 0, static_cast<size_t>(stride - 3 * width));
    for (int y = 1; y < result.height; ++y) {
      memcpy(result.pixels + static_cast<size_t>(y) * stride, first, static_cast<size_t>(stride));
    }
  } else {
    memset(result.pixels, fillColor[0], static_cast<size_t>(result.imageSize));
  }
}

bool MakeResultPicture(int width, int height, int bitCount, const unsigned char* fillColor,
                       BitmapImage& result, bool fillPixels) {
  if (!SetResultRecord(width, height, bitCount, result)) return false;
  const size_t bytes = static_cast<size_t>(result.imageSize);
  result.pixels = static_cast<unsigned char*>(malloc(bytes + kPictureSlackBytes));
  if (result.pixels == nullptr) {
    ++analysisState.allocationsRefused;
    return false;
  }
  FillResultPixels(result, fillColor, fillPixels);
  // The fill stops at imageSize, so the slack needs its own clearing; malloc leaves it undefined.
  memset(result.pixels + bytes, 0, kPictureSlackBytes);
  return true;
}

}  // namespace cardimage
