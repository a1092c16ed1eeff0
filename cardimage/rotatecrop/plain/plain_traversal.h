// The rotate-and-crop traversal in its plain form: the definition of what
// every form of the seven methods computes, and what the portable build
// (-DVELMORA_SIMD=OFF, and any target other than x86) runs. The fast forms
// (simd/frame.h) reorganise this work and give the same bytes; the tests
// compare them with this one.
//
// The result is sideLength2 wide (W) and sideLength1 tall (H) of
// CardGeometry, its centre (halfW, halfH) = ((W - 1) >> 1, (H - 1) >> 1).
// An output pixel at (halfW + dx, halfH + dy) maps to the source point
// (centerX + u, centerY + v) with u = dx cos + dy sin and v = dy cos -
// dx sin, every product taken from the step tables c(k) = k cos and
// s(k) = k sin (method_frame.h). For one step (row distance i, column
// distance j) the four point-symmetric points are
//
//   A (halfW + j, halfH + i)   u =  s(i) + c(j)   v =  c(i) - s(j)
//   B (halfW - j, halfH - i)   the centre minus A's offsets
//   C (halfW + j, halfH - i)   u =  c(j) - s(i)   v = -s(j) - c(i)
//   D (halfW - j, halfH + i)   the centre minus C's offsets
//
// visited in this order: for i = 0 .. halfH, for j = 0 .. halfW, A, B, C,
// D; then, when W is even, the column W - 1 (j = halfW + 1) with an A-type
// point in row halfH + i and a C-type point in row halfH - i. When H is
// even, the row H - 1 (i = halfH + 1) follows: for j = 0 .. halfW an
// A-type point at halfW + j and a D-type point (the centre minus C's
// offsets) at halfW - j, and the corner (W - 1, H - 1) as an A-type point
// when W is even too.
//
// A point lies on the card when its source pixel does: x >= 0, y >= 0,
// firstRow <= y <= lastRow and the row span of y holds x. Nearest
// neighbour and 1 bit take whole points, x = centerX + T(u) and y =
// centerY + T(v) (minus the truncated offsets for the mirrored points B
// and D), T truncating toward zero. The interpolating samplers take real
// points X = centerX + u, Y = centerY + v (or minus), on the card only when
// X >= 0 and Y >= 0 as well, with the whole pixel x = T(X), y = T(Y) and
// the phases T((X - x) * 10) and T((Y - y) * 10). A mirrored point whose
// partner (the point just before it) lay on the card samples with the
// partner's phases complemented (10 - phase) instead of its own.
//
// Every point on the card writes its pixel as it is visited, so where the
// points of a step coincide (i = 0 or j = 0) the last one counts; the
// other pixels keep the fill colour.
#pragma once

#include "BitmapImage.h"
#include "rotatecrop/plain/source_pixels.h"
#include "rotatecrop/rotate_crop.h"

namespace cardimage {
namespace plain {

// A sampler as the traversal sees it: whether it takes real points and
// phases, its depth, and how it writes output pixel x of a row from a
// point on the card.
struct Sampling {
  bool interpolating;
  int bitCount;
  void (*write)(const BitmapImage& bordered, const SourcePoint& point, unsigned char* row, int x);
};

template <class Sampler>
constexpr Sampling SamplingOf() {
  return Sampling{Sampler::kInterpolating, Sampler::kBitCount, Sampler::Write};
}

// A rotate-and-crop method in the plain form (rotate_crop.h), the result
// filled with fillColor first and then traversed as above.
int RunPlainTraversal(const BitmapImage& bordered, BitmapImage& result, double theta,
                      const unsigned char* fillColor, ResultDestination destination,
                      const Sampling& sampling);

}  // namespace plain
}  // namespace cardimage
