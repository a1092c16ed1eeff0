// The floor of the rotate-and-crop traversal's fixed work: every output
// pixel's source point in double precision as the traversal defines it
// (the four points of each step from the step tables, their truncations
// and, for interpolation, tenths), tested against the picture, with no
// sampling and no writes. Compiled with the vector instructions the library's fast forms
// use (AVX2 where the compiler has them), so that the compiler vectorises
// it as well as it can.
#pragma once

#include <stdint.h>

namespace bench {

// For a width x height result turned by theta about (centerX, centerY) in
// a sourceWidth x sourceHeight picture: a checksum of the points that lie
// in the picture (so that none of the work is left out). real: the
// interpolating methods' real points and tenths, else nearest
// neighbour's whole points.
uint32_t LocateEveryPoint(bool real, int width, int height, double theta, int centerX, int centerY,
                          int sourceWidth, int sourceHeight);

}  // namespace bench
