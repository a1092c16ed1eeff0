// Result pictures: record, allocation and fill.
#include "rotatecrop/result_picture.h"

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "image/bitmap_stride.h"
#include "rotatecrop/rotate_crop.h"

namespace cardimage {

bool MakeResultPicture(int width, int height, int bitCount, const unsigned char* fillColor,
                       BitmapImage& result) {
  if (width < 1 || height < 1) return false;
  int stride = 0;
  if (!ComputeStride(width, bitCount, &stride)) return false;
  const int64_t imageSize = static_cast<int64_t>(stride) * height;
  if (imageSize > INT32_MAX) return false;

  result.width = width;
  result.height = height;
  result.bitCount = bitCount;
  result.stride = stride;
  result.imageSize = static_cast<int32_t>(imageSize);
  result.rows = nullptr;
  const size_t bytes = static_cast<size_t>(imageSize);
  result.pixels = static_cast<unsigned char*>(malloc(bytes + kPictureSlackBytes));
  if (result.pixels == nullptr) return false;

  if (bitCount == 24) {
    unsigned char* first = result.pixels;
    for (int x = 0; x < width; ++x) memcpy(first + 3 * x, fillColor, 3);
    memset(first + 3 * width, 0, static_cast<size_t>(stride - 3 * width));
    for (int y = 1; y < height; ++y) {
      memcpy(result.pixels + static_cast<size_t>(y) * stride, first, static_cast<size_t>(stride));
    }
  } else {
    memset(result.pixels, fillColor[0], bytes);
  }
  memset(result.pixels + bytes, 0, kPictureSlackBytes);
  return true;
}

}  // namespace cardimage
