// The one rotate-and-crop method for 1-bit pictures.
#include "rotatecrop/one_bit_sampler.h"
#include "rotatecrop/rotate_crop_frame.h"

namespace cardimage {
VELMORA_BEGIN_VARIANT

int RotateCrop1Bit(const BitmapImage& bordered, BitmapImage& result, double theta,
                   const unsigned char* fillColor) {
  return RunRotateCropFrame<OneBitSampler>(bordered, result, theta, fillColor);
}

VELMORA_END_VARIANT
}  // namespace cardimage
