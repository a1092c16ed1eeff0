// The fast form of method 1, bicubic sampling, 24 and 8 bits: the frame
// (frame.h) with the bicubic sampler (bicubic_sampler.h), compiled once
// per variant (vector_variant.h).
#include "rotatecrop/simd/bicubic_sampler.h"
#include "rotatecrop/simd/frame.h"

namespace cardimage {
VELMORA_BEGIN_VARIANT

int RotateCropBicubic24(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor, ResultDestination destination) {
  return RunRotateCropFrame<BicubicSampler<3>>(bordered, result, theta, fillColor, destination);
}

int RotateCropBicubic8(const BitmapImage& bordered, BitmapImage& result, double theta,
                       const unsigned char* fillColor, ResultDestination destination) {
  return RunRotateCropFrame<BicubicSampler<1>>(bordered, result, theta, fillColor, destination);
}

VELMORA_END_VARIANT
}  // namespace cardimage
