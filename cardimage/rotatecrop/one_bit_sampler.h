// The 1-bit sampler (every method number for 1-bit pictures): nearest
// neighbour on single bits. An output pixel on the card takes the bit of
// the source pixel at its whole source point, set or clear; the others
// keep the fill pattern. The output position is a byte and a bit that step
// with the run (rightward after bit 7 comes bit 0 of the next byte,
// leftward before bit 0 comes bit 7 of the byte before), and bits are
// tested and changed through the mask tables.
#pragma once

#include <stddef.h>
#include <stdint.h>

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
  // The bits of one output byte are gathered in a register (those the run
  // writes, and which of them are set) and the byte is changed once, so
  // that no pixel waits for the one before it to be stored.
  template <int kStep>
  VELMORA_INLINE void WriteRun(const SourcePoints& points, int first, int count, unsigned char* row,
                               int x0) const {
    const int32_t* __restrict onCard = points.onCard + first;
    const int32_t* __restrict offset = points.offset + first;
    const int32_t* __restrict column = points.x + first;
    unsigned char* byte = row + (x0 >> 3);
    int bit = x0 & 7;
    int k = 0;
    while (k < count) {
      // The pixels of this output byte: up to its last bit (forward) or
      // its first (backward).
      const int room = kStep > 0 ? 8 - bit : bit + 1;
      const int end = count - k < room ? count : k + room;
      unsigned written = 0;  // the byte's bits that the run writes
      unsigned set = 0;      // those of them that are set
      for (; k < end; ++k, bit += kStep) {
        // Source column x lies at column x + 8 of the copy: under the same
        // mask as x, in the byte the offset names.
        const unsigned keep = 0u - static_cast<unsigned>(onCard[k] != 0);
        const unsigned pixel = kPixelMask[bit] & keep;
        const unsigned sourceSet = 0u - static_cast<unsigned>((base[offset[k]] & kPixelMask[column[k] & 7]) != 0);
        written |= pixel;
        set |= pixel & sourceSet;
      }
      *byte = static_cast<unsigned char>((*byte & ~written) | set);
      byte += kStep;
      bit = kStep > 0 ? 0 : 7;
    }
  }
};

VELMORA_END_VARIANT
}  // namespace cardimage
