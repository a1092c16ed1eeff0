// Gray levels of the three pixel formats, and the per-format samplers that
// the scanning loops are instantiated with. A 24-bit pixel's gray level is
// its ITU-R BT.601 luma in units of 1/1024, from three tables of 256 ints
// built once, so that no floating point runs per pixel.
#pragma once

#include "BitmapImage.h"

namespace cardimage {

// BT.601 luma weights in 1/1024: entry i is i * weight * 1024, rounded.
struct LumaTables {
  int red[256];
  int green[256];
  int blue[256];
};

const LumaTables& GetLumaTables();

// Gray level 0..255 of pixel x of a row, one sampler per pixel format.
struct GraySampler8 {
  int operator()(const unsigned char* row, int x) const { return row[x]; }
};

struct GraySampler24 {
  const LumaTables* tables;
  int operator()(const unsigned char* row, int x) const {
    const unsigned char* p = row + 3 * x;  // blue, green, red
    return (tables->red[p[2]] + tables->green[p[1]] + tables->blue[p[0]]) >> 10;
  }
};

struct GraySampler1 {
  int operator()(const unsigned char* row, int x) const {
    return (row[x >> 3] & (0x80 >> (x & 7))) != 0 ? 255 : 0;
  }
};

// Gray level of pixel (x, y) of a 24, 8 or 1-bit picture, read through its
// row table; the caller keeps (x, y) inside the picture. 0 for another
// depth.
int GrayLevel(const BitmapImage& picture, int x, int y);

// Calls visit(sampler) with the sampler of the picture's depth and returns
// its result; returns fallback for an unsupported depth.
template <class Visit>
int WithGraySampler(int bitCount, int fallback, Visit visit) {
  switch (bitCount) {
    case 24:
      return visit(GraySampler24{&GetLumaTables()});
    case 8:
      return visit(GraySampler8{});
    case 1:
      return visit(GraySampler1{});
    default:
      return fallback;
  }
}

}  // namespace cardimage
