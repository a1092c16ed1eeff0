// The fast form of the one method for 1-bit pictures: the frame (frame.h)
// with the 1-bit sampler (one_bit_sampler.h), compiled once per variant
// (vector_variant.h).
#include "rotatecrop/simd/frame.h"
#include "rotatecrop/simd/one_bit_sampler.h"

namespace cardimage {
VELMORA_BEGIN_VARIANT

int RotateCrop1Bit(const BitmapImage& bordered, BitmapImage& result, double theta,
                   const unsigned char* fillColor, ResultDestination destination) {
  return RunRotateCropFrame<OneBitSampler>(bordered, result, theta, fillColor, destination);
}

VELMORA_END_VARIANT
}  // namespace cardimage
