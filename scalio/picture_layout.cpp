// Validation of the records handed to ScalioFileMode (see picture_layout.h).
#include "picture_layout.h"

#include <cstdint>

namespace scalio {

// Turns a caller's BitmapImage record into a PictureLayout, or refuses it before any field of
// layout is written. The sign tests come before the products, so the casts to std::size_t at the
// end only ever see positive values.
bool DescribePicture(const BitmapImage* picture, PictureLayout* layout) {
  if (picture == nullptr || picture->pixels == nullptr) return false;
  int channels = 0;
  if (picture->bitCount == 8) {
    channels = 1;
  } else if (picture->bitCount == 24) {
    channels = 3;
  } else {
    return false;
  }
  if (picture->width <= 0 || picture->height <= 0 || picture->stride <= 0) return false;
  // Widened before multiplying: 800,000,000 pixels of 3 bytes make 2,400,000,000, more than a
  // 32-bit int holds.
  const std::int64_t rowBytes = std::int64_t{picture->width} * channels;
  if (rowBytes > picture->stride) return false;
  // Equality, not a lower bound: stride 16 and height 4 need an imageSize of exactly 64.
  if (std::int64_t{picture->stride} * picture->height != picture->imageSize) return false;

  layout->width = picture->width;
  layout->height = picture->height;
  layout->channels = channels;
  layout->rowBytes = static_cast<std::size_t>(rowBytes);
  layout->stride = static_cast<std::size_t>(picture->stride);
  layout->pixels = picture->pixels;
  return true;
}

}  // namespace scalio
