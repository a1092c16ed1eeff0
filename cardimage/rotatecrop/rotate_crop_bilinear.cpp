// Method 2: rotate and crop with bilinear sampling, 24 and 8 bits.
#include "rotatecrop/bilinear_sampler.h"
#include "rotatecrop/rotate_crop_frame.h"

namespace cardimage {
// Binds bilinear sampling to the same frame as the other methods; what differs here is the sampler
// type, fixed at compile time for each depth.
VELMORA_BEGIN_VARIANT

int RotateCropBilinear24(const BitmapImage& bordered, BitmapImage& result, double theta,
                         const unsigned char* fillColor) {
  // The frame does not prefill 24-bit pixels, so the sampler must write the fill colour off the
  // card.
  return RunRotateCropFrame<BilinearSampler<3>>(bordered, result, theta, fillColor);
}

int RotateCropBilinear8(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor) {
  return RunRotateCropFrame<BilinearSampler<1>>(bordered, result, theta, fillColor);
}

VELMORA_END_VARIANT
}  // namespace cardimage
