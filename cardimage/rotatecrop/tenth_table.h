// TenthTable: the bilinear sampler's only arithmetic
// (plain/bilinear_sampler.h; its fast form computes the entries,
// simd/tenth_blends.h). Entry [p][v] is the share p tenths of the grey
// level v, as a whole number: (v + 1) * p / 10 rounded down and never more
// than v, except eleven entries that differ by one ([5][255] = 127, [7][255] = 178, [9][255] = 229, and
// [10][v] = v + 1 for v = 222 to 229).
//
// Every row is non-decreasing, every entry at most 255, and [10 - p][u] +
// [p][v] never exceeds 255, so the blend of two levels is again a level
// and a valid index into the table.
#pragma once

#include <stdint.h>

namespace cardimage {

const int kTenths = 10;  // a whole pixel, in tenths

struct TenthTableRows {
  int32_t share[kTenths + 1][256];  // [p][v]: p tenths of the level v
};

extern const TenthTableRows TenthTable;

}  // namespace cardimage
