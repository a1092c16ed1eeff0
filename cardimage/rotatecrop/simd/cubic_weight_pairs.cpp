// The weight pairs of cubic_weight_pairs.h, made once from CubicWeights.
#include "rotatecrop/simd/cubic_weight_pairs.h"

namespace cardimage {

const CubicWeightPairTable& CubicWeightPairs() {
  static const CubicWeightPairTable table = [] {
    CubicWeightPairTable made = {};
    for (int p = 0; p <= kTenths; ++p) {
      for (int k = 0; k < 8; ++k) {
        made.pairs[p][0][k] = static_cast<int16_t>(CubicWeights[p][k % 2]);
        made.pairs[p][1][k] = static_cast<int16_t>(CubicWeights[p][2 + k % 2]);
      }
    }
    return made;
  }();
  return table;
}

}  // namespace cardimage
