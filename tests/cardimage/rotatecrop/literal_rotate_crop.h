// A slow, literal rendering of the rotate-and-crop traversal for tests:
// one point at a time, A, B, C, D in step order, every point written as
// it is handled (so coinciding points overwrite each other), with the
// partner flags set and cleared as the point order says. The library's
// frame reorganises this work for speed; tests compare the two byte for
// byte on many pictures, angles and outlines.
#pragma once

#include <stdint.h>

#include <vector>

#include "BitmapImage.h"
#include "analysis/card_geometry.h"

namespace rotatecrop_test {

enum class Sampling { kNearest, kBilinear, kBicubic };

struct LiteralResult {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<uint8_t> pixels;  // stride * height bytes
};

// Turns bordered (a border copy) by theta about geometry's centre into a
// picture geometry.sideLength2 wide and geometry.sideLength1 tall of
// bitCount bits (24, 8 or 1; 1 bit always samples by nearest neighbour).
LiteralResult LiteralRotateCrop(const BitmapImage& bordered, const cardimage::CardGeometry& geometry,
                                double theta, Sampling sampling, int bitCount,
                                const unsigned char* fillColor);

}  // namespace rotatecrop_test
