// PreparePicture: turns a received grey picture into the stored one, in
// the receive buffer itself.
//
//   1. re-pack the gapless rows the unit sent into rows of a 4-byte stride;
//   2. scale to two thirds of the width and height (ScalioFileMode, mode 1);
//   3. have Carvell find the card, turn it upright and crop it (bilinear,
//      mode 2, or the method asked for, with the caller's threshold);
//   4. copy the result, rows of BMP stride for its width, back to the
//      start of the receive buffer.
//
// Row 0 stays the first row the unit sent throughout.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Carvell.h"
#include "Scalio.h"

namespace device {

// The image library functions the preparation calls; Carvell's last-error
// export is optional (an older Carvell lacks it: a failure then has no
// stage in its reason).
struct ImageLibraryCalls {
  ScalioFileModeFunction scalioFileMode;
  CarvellFunction carvell;
  CarvellGetLastErrorFunction carvellGetLastError = nullptr;
};

// The bytes a row of an 8-bit picture of this width takes in a BMP file
// and in every record this library builds: width rounded up to 4.
constexpr std::int64_t PictureStride(std::int64_t width) { return (width + 3) & ~std::int64_t{3}; }

// pixels: capacity bytes holding *width x *height gapless grey rows. On
// success it holds the prepared picture and *width, *height its size. On
// failure (a buffer that cannot be allocated, a size that no picture
// record can hold, a library call that fails, a result that does not fit)
// pixels, *width and *height are unchanged, nothing stays allocated, and
// the reason is noted (state/last_error.h).
bool PreparePicture(unsigned char* pixels, std::size_t capacity, int* width, int* height, int threshold,
                    const ImageLibraryCalls& calls);

// Carvell's rotate-and-crop methods (its mode argument). PreparePicture
// uses the bilinear one.
enum class CropMethod { kBicubic = 1, kBilinear = 2, kNearest = 3 };

// PreparePicture with another of Carvell's methods.
bool PreparePictureWithMethod(unsigned char* pixels, std::size_t capacity, int* width, int* height,
                              int threshold, CropMethod method, const ImageLibraryCalls& calls);

}  // namespace device
