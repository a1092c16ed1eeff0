// CubicWeights: the bicubic sampler's weights, in units of 1/1024. Row p
// holds the weights of the four taps at -1, 0, +1 and +2 pixels from the
// truncated position, for a sampling point p tenths of a pixel beyond it:
// 1024 * S(1 + t), S(t), S(1 - t), S(2 - t) with t = p / 10, each to the
// nearest integer, where S is the cubic convolution kernel with a = -1.
// The rows are not renormalised: they sum to 1023, 1024 or 1025.
#pragma once

#include <stdint.h>

#include "rotatecrop/tenth_table.h"

namespace cardimage {

const int kCubicTaps = 4;
const int kWeightShift = 10;                         // weights are in 1/1024
const int32_t kCubicTotalMax = 255 << kWeightShift;  // a level of 255, in 1/1024

extern const int32_t CubicWeights[kTenths + 1][kCubicTaps];

// The weights of each row as 16-bit pairs, four times over: pairs[p][0]
// holds w0 w1 w0 w1 ..., pairs[p][1] holds w2 w3 w2 w3 ... (every weight
// fits 16 bits), for multiply-and-add instructions of 16-bit lanes.
struct CubicWeightPairTable {
  alignas(16) int16_t pairs[kTenths + 1][2][8];
};
const CubicWeightPairTable& CubicWeightPairs();

}  // namespace cardimage
