// The 1-bit sampler in its plain form (every method number for 1-bit
// pictures): nearest neighbour on single bits. An output pixel on the card
// takes the bit of the source pixel at its whole source point, set or
// clear; the others keep the fill pattern. The fast form is
// simd/one_bit_sampler.h.
#pragma once

#include "rotatecrop/plain/source_pixels.h"

namespace cardimage {
namespace plain {

struct OneBitSampler {
  static const int kBitCount = 1;
  static const bool kInterpolating = false;

  static void Write(const BitmapImage& bordered, const SourcePoint& point, unsigned char* row, int x) {
    unsigned char& byte = row[x / 8];
    const unsigned char mask = kPixelMask[x % 8];
    byte = SourceBit(bordered, point.x, point.y) ? (byte | mask) : (byte & ~mask);
  }
};

}  // namespace plain
}  // namespace cardimage
