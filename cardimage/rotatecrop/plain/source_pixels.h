// What the plain samplers read and write: source pixel (x, y) of a border
// copy (its pixel (x + 8, y + 8)) and the pixels of a result row.
#pragma once

#include "BitmapImage.h"
#include "rotatecrop/bit_masks.h"
#include "rotatecrop/rotate_crop.h"

namespace cardimage {
namespace plain {

// A source point the traversal found on the card: the whole pixel and,
// for the interpolating samplers, the tenths of a pixel beyond it.
struct SourcePoint {
  int x, y;
  int phaseX, phaseY;
};

// Byte channel of source pixel (x, y) of an 8-bit (bytesPerPixel 1) or
// 24-bit (3) border copy.
inline unsigned char SourceByte(const BitmapImage& bordered, int x, int y, int bytesPerPixel, int channel) {
  return bordered.rows[y + kBorderWidth][(x + kBorderWidth) * bytesPerPixel + channel];
}

// Source pixel (x, y) of a 1-bit border copy.
inline bool SourceBit(const BitmapImage& bordered, int x, int y) {
  const int column = x + kBorderWidth;
  return (bordered.rows[y + kBorderWidth][column / 8] & kPixelMask[column % 8]) != 0;
}

}  // namespace plain
}  // namespace cardimage
