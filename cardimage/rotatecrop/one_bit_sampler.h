// The 1-bit sampler (every method number for 1-bit pictures): nearest
// neighbour on single bits. An output pixel on the card takes the bit of
// the source pixel at its whole source point, set or clear; the others
// keep the fill pattern. The output position is a byte and a bit that step
// with the run (rightward after bit 7 comes bit 0 of the next byte,
// leftward before bit 0 comes bit 7 of the byte before), and bits are
// tested and changed through the mask tables.
#pragma once

#include <stddef.h>

#include "BitmapImage.h"
#include "rotatecrop/bit_masks.h"
#include "rotatecrop/rotate_crop.h"
#include "rotatecrop/source_points.h"
#include "rotatecrop/vector_variant.h"

namespace cardimage {
VELMORA_BEGIN_VARIANT

struct OneBitSampler {
  static const int kBitCount = 1;
  static const bool kInterpolating = false;
  static const bool kBlockSampling = false;

  static size_t ScratchBytes(int) { return 0; }

  const unsigned char* base;  // the border copy

  OneBitSampler(const BitmapImage& bordered, const unsigned char*, void*, int)
      : base(bordered.pixels) {}

  // Off the card a bit keeps the fill pattern that the result was made with.
  template <int kStep>
  VELMORA_INLINE void WriteRun(const SourcePoints& points, int first, int count, unsigned char* row,
                               int x0) const {
    unsigned char* byte = row + (x0 >> 3);
    int bit = x0 & 7;
    for (int k = 0; k < count; ++k) {
      if (k > 0) {
        if (kStep > 0 && ++bit == 8) {
          bit = 0;
          ++byte;
        } else if (kStep < 0 && bit-- == 0) {
          bit = 7;
          --byte;
        }
      }
      const int j = first + k;
      if (!points.onCard[j]) continue;
      // Source column x lies at column x + 8 of the copy: under the same
      // mask as x, in the byte the offset names.
      if (base[points.offset[j]] & kPixelMask[points.x[j] & 7]) {
        *byte |= kPixelMask[bit];
      } else {
        *byte &= kPixelClearMask[bit];
      }
    }
  }
};

VELMORA_END_VARIANT
}  // namespace cardimage
