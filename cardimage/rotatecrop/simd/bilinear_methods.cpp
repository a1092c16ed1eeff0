// The fast form of method 2, bilinear sampling, 24 and 8 bits: the frame
// (frame.h) with the bilinear sampler (bilinear_sampler.h), compiled once
// per variant (vector_variant.h), AVX-512 included.
#include "rotatecrop/simd/bilinear_sampler.h"
#include "rotatecrop/simd/frame.h"

namespace cardimage {
VELMORA_BEGIN_VARIANT

int RotateCropBilinear24(const BitmapImage& bordered, BitmapImage& result, double theta,
                         const unsigned char* fillColor, ResultDestination destination) {
  return RunRotateCropFrame<BilinearSampler<3>>(bordered, result, theta, fillColor, destination);
}

int RotateCropBilinear8(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor, ResultDestination destination) {
  return RunRotateCropFrame<BilinearSampler<1>>(bordered, result, theta, fillColor, destination);
}

VELMORA_END_VARIANT
}  // namespace cardimage
