// Method 3: rotate and crop with nearest-neighbour sampling, 24 and 8 bits.
#include "rotatecrop/nearest_sampler.h"
#include "rotatecrop/rotate_crop_frame.h"

namespace cardimage {
// Runs the shared rotate-and-crop frame with a nearest sampler fixed at compile time, one function
// per pixel size, and returns the frame's result unchanged.
VELMORA_BEGIN_VARIANT

int RotateCropNearest24(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor) {
  return RunRotateCropFrame<NearestSampler<3>>(bordered, result, theta, fillColor);
}

int RotateCropNearest8(const BitmapImage& bordered, BitmapImage& result, double theta,
                       const unsigned char* fillColor) {
  // The template argument is the pixel size in bytes: 8 / 8 = 1 here, 24 / 8 = 3 above.
  return RunRotateCropFrame<NearestSampler<1>>(bordered, result, theta, fillColor);
}

VELMORA_END_VARIANT
}  // namespace cardimage
