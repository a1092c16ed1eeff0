// CubicWeights (cubic_weights.h) laid out for the bicubic sampler's fast
// form, whose 16-bit multiply-and-add instructions take weights in pairs.
#pragma once

#include <stdint.h>

#include "rotatecrop/cubic_weights.h"

namespace cardimage {

// The weights of each row as 16-bit pairs, four times over: pairs[p][0]
// holds w0 w1 w0 w1 ..., pairs[p][1] holds w2 w3 w2 w3 ... (every weight
// fits 16 bits), for multiply-and-add instructions of 16-bit lanes.
struct CubicWeightPairTable {
  alignas(16) int16_t pairs[kTenths + 1][2][8];
};
const CubicWeightPairTable& CubicWeightPairs();

}  // namespace cardimage
