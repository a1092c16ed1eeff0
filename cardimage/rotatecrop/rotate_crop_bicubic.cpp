// Method 1: rotate and crop with bicubic sampling, 24 and 8 bits.
#include "rotatecrop/bicubic_sampler.h"
#include "rotatecrop/rotate_crop_frame.h"

namespace cardimage {
// Binds bicubic sampling to the shared frame, which checks the outline, makes the result and walks
// its pixels. Both methods pass on the frame's 1 or 0.
VELMORA_BEGIN_VARIANT

int RotateCropBicubic24(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor) {
  return RunRotateCropFrame<BicubicSampler<3>>(bordered, result, theta, fillColor);
}

int RotateCropBicubic8(const BitmapImage& bordered, BitmapImage& result, double theta,
                       const unsigned char* fillColor) {
  // One byte per pixel here, so the sampler uses just fillColor[0].
  return RunRotateCropFrame<BicubicSampler<1>>(bordered, result, theta, fillColor);
}

VELMORA_END_VARIANT
}  // namespace cardimage
