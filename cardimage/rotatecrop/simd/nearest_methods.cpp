// The fast form of method 3, nearest neighbour, 24 and 8 bits: the frame
// (frame.h) with the nearest-neighbour sampler (nearest_sampler.h),
// compiled once per variant (vector_variant.h).
#include "rotatecrop/simd/frame.h"
#include "rotatecrop/simd/nearest_sampler.h"

namespace cardimage {
VELMORA_BEGIN_VARIANT

int RotateCropNearest24(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor, ResultDestination destination) {
  return RunRotateCropFrame<NearestSampler<3>>(bordered, result, theta, fillColor, destination);
}

int RotateCropNearest8(const BitmapImage& bordered, BitmapImage& result, double theta,
                       const unsigned char* fillColor, ResultDestination destination) {
  return RunRotateCropFrame<NearestSampler<1>>(bordered, result, theta, fillColor, destination);
}

VELMORA_END_VARIANT
}  // namespace cardimage
