#include "image/wrap_pixel_buffer.h"

#include <limits.h>
#include <stdint.h>
#include <stdlib.h>

#include "image/bitmap_stride.h"

namespace cardimage {

bool WrapPixelBuffer(unsigned char* pixels, int width, int height, int bitCount, BitmapImage* record) {
  record->width = width;
  record->height = height;
  record->bitCount = bitCount;
  int stride = 0;
  if (!ComputeStride(width, bitCount, &stride)) return false;
  record->stride = stride;
  if (height < 0) return false;
  int64_t imageSize = static_cast<int64_t>(stride) * height;
  if (imageSize > INT_MAX) return false;
  record->imageSize = static_cast<int32_t>(imageSize);
  record->pixels = pixels;

  // One entry at least, so that an empty picture still has a table to
  // free; calloc checks the count times the entry size for overflow.
  size_t entries = height > 0 ? static_cast<size_t>(height) : 1;
  unsigned char** rows = static_cast<unsigned char**>(calloc(entries, sizeof(unsigned char*)));
  if (rows == nullptr) return false;
  if (height > 0) {
    rows[0] = pixels;
    for (int k = 1; k < height; ++k) rows[k] = rows[k - 1] + stride;
  }
  record->rows = rows;
  return true;
}

}  // namespace cardimage
