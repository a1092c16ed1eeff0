// ExtendBorder: the border copy that the rotate-and-crop samplers read.
// Every source row is copied 8 pixels in, its first and last pixel are
// repeated 8 times to the left and right, and the first and last rows
// (with their side borders) are repeated 8 times above and below. A
// sampler may then read up to 8 pixels beyond any card pixel without a
// bounds test. Rows are moved as whole blocks.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "analysis/analysis_state.h"
#include "image/bitmap_stride.h"
#include "rotatecrop/bit_masks.h"
#include "rotatecrop/rotate_crop.h"

namespace cardimage {
namespace {

// Copies row by row for 24- and 8-bit pictures of bytesPerPixel bytes a
// pixel: the whole source row (padding included), then the edge pixels
// into the side borders; the right border overwrites the copied padding.
void CopyRowsWithSideBorders(const BitmapImage& source, BitmapImage& bordered, int bytesPerPixel) {
  const int borderBytes = kBorderWidth * bytesPerPixel;
  const int lastPixel = (source.width - 1) * bytesPerPixel;
  // A row of the rule's stride fits exactly between the side borders; a
  // source with wider rows gives only as much padding as there is room.
  int rowBytes = bordered.stride - borderBytes;
  if (source.stride < rowBytes) rowBytes = source.stride;
  for (int i = 0; i < source.height; ++i) {
    const unsigned char* from = source.pixels + static_cast<size_t>(i) * source.stride;
    unsigned char* to = bordered.rows[i + kBorderWidth];
    memcpy(to + borderBytes, from, static_cast<size_t>(rowBytes));
    for (int k = 0; k < kBorderWidth; ++k) {
      memcpy(to + k * bytesPerPixel, from, static_cast<size_t>(bytesPerPixel));
      memcpy(to + borderBytes + lastPixel + (k + 1) * bytesPerPixel, from + lastPixel,
             static_cast<size_t>(bytesPerPixel));
    }
  }
}

// Sets pixels first .. first + count - 1 of a 1-bit row.
void SetPixels(unsigned char* row, int first, int count) {
  for (int x = first; x < first + count; ++x) row[x >> 3] |= kPixelMask[x & 7];
}

// 1-bit rows: the copy starts cleared and only set pixels are written.
// Copy column 8 + k is pixel k shifted by exactly one byte, so whole bytes
// of pixels move as they are; the bits after the last pixel of a source
// row are not pixels and stay clear.
void CopyBitRowsWithSideBorders(const BitmapImage& source, BitmapImage& bordered) {
  const int w = source.width;
  const int wholeBytes = w / 8;
  const int tailPixels = w % 8;
  memset(bordered.pixels, 0, static_cast<size_t>(bordered.imageSize));
  for (int i = 0; i < source.height; ++i) {
    const unsigned char* from = source.pixels + static_cast<size_t>(i) * source.stride;
    unsigned char* to = bordered.rows[i + kBorderWidth];
    if (from[0] & kPixelMask[0]) SetPixels(to, 0, kBorderWidth);
    memcpy(to + 1, from, static_cast<size_t>(wholeBytes));
    if (tailPixels != 0) {
      unsigned char tailMask = static_cast<unsigned char>(0xFF00 >> tailPixels);
      to[1 + wholeBytes] = static_cast<unsigned char>(from[wholeBytes] & tailMask);
    }
    const int last = w - 1;
    if (from[last >> 3] & kPixelMask[last & 7]) SetPixels(to, w + kBorderWidth, kBorderWidth);
  }
}

}  // namespace

int ExtendBorder(const BitmapImage& source, BitmapImage& bordered) {
  bordered.width = source.width + 2 * kBorderWidth;
  bordered.height = source.height + 2 * kBorderWidth;
  bordered.bitCount = source.bitCount;
  int sourceStride = 0;
  int stride = 0;
  if (source.width < 1 || source.height < 1 || source.pixels == nullptr) return 0;
  if (!ComputeStride(source.width, source.bitCount, &sourceStride)) return 0;
  if (source.stride < sourceStride) return 0;
  if (!ComputeStride(bordered.width, bordered.bitCount, &stride)) return 0;
  const int bytesPerPixel = source.bitCount == 1 ? 0 : source.bitCount / 8;
  const int64_t imageSize = static_cast<int64_t>(stride) * bordered.height;
  if (imageSize > INT32_MAX - kPictureSlackBytes) return 0;
  bordered.stride = stride;
  bordered.imageSize = static_cast<int32_t>(imageSize);

  bordered.pixels = static_cast<unsigned char*>(malloc(static_cast<size_t>(imageSize) + kPictureSlackBytes));
  bordered.rows = bordered.pixels == nullptr
                      ? nullptr
                      : static_cast<unsigned char**>(malloc(sizeof(unsigned char*) * bordered.height));
  if (bordered.rows == nullptr) {
    ++analysisState.allocationsRefused;
    return 0;
  }
  bordered.rows[0] = bordered.pixels;
  for (int k = 1; k < bordered.height; ++k) bordered.rows[k] = bordered.rows[k - 1] + stride;
  // The slack is never part of a pixel; keep it defined.
  memset(bordered.pixels + imageSize, 0, kPictureSlackBytes);

  if (bytesPerPixel == 0) {
    CopyBitRowsWithSideBorders(source, bordered);
  } else {
    CopyRowsWithSideBorders(source, bordered, bytesPerPixel);
  }

  for (int k = 0; k < kBorderWidth; ++k) {
    memcpy(bordered.rows[k], bordered.rows[kBorderWidth], static_cast<size_t>(stride));
    memcpy(bordered.rows[bordered.height - 1 - k], bordered.rows[bordered.height - 1 - kBorderWidth],
           static_cast<size_t>(stride));
  }
  return 1;
}

}  // namespace cardimage
