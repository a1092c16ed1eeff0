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

}  // namespace cardimage
