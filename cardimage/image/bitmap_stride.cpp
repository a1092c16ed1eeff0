/*
 * Computes the padded row size in 64 bits, so that the range test can run before the result is
 * narrowed to int.
 */
#include "image/bitmap_stride.h"

#include <limits.h>
#include <stdint.h>

namespace cardimage {

bool ComputeStride(int width, int bitCount, int* stride) {
  if (width < 0) return false;
  int64_t w = width;
  int64_t bytes;
  switch (bitCount) {
    case 24:
      bytes = (3 * w + 3) & ~static_cast<int64_t>(3);
      break;
    case 8:
      bytes = (w + 3) & ~static_cast<int64_t>(3);
      break;
    case 1:
      // Rounds up to whole 32-bit groups: width 33 gives 64 / 32 * 4 = 8 bytes.
      bytes = (w + 31) / 32 * 4;
      break;
    default:
      return false;
  }
  if (bytes > INT_MAX) return false;
  *stride = static_cast<int>(bytes);
  return true;
}

}  // namespace cardimage
