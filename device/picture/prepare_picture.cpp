// PreparePicture (see prepare_picture.h).
//
// The sizes come from the unit, so every size is computed in 64 bits and
// checked against what a BitmapImage record (32-bit imageSize) and the
// platform's size type can hold before anything is allocated. Carvell is
// not told how large its buffer is; its result is checked against the
// buffer it was given and against the receive buffer before the copy back.
#include "picture/prepare_picture.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "BitmapImage.h"
#include "picture/picture_memory.h"

namespace device {
namespace {

constexpr std::size_t kBufferSlackBytes = 16;  // beyond imageSize in each picture buffer
constexpr int kGreyBitCount = 8;
constexpr int kScalioAreaAverage = 1;

// A grey record of width x height with its own zero-filled buffer of
// imageSize + 16 bytes; false when the size does not fit a record or the
// buffer cannot be allocated.
bool AllocateGreyPicture(int width, int height, BitmapImage* picture) {
  *picture = BitmapImage{};
  if (width <= 0 || height <= 0) return false;
  const std::int64_t stride = PictureStride(width);
  const std::int64_t imageSize = stride * height;
  if (stride > INT32_MAX || imageSize > INT32_MAX) return false;
  unsigned char* buffer =
      static_cast<unsigned char*>(AllocatePictureMemory(std::uint64_t(imageSize) + kBufferSlackBytes));
  if (buffer == nullptr) return false;
  picture->width = width;
  picture->height = height;
  picture->bitCount = kGreyBitCount;
  picture->stride = static_cast<std::int32_t>(stride);
  picture->imageSize = static_cast<std::int32_t>(imageSize);
  picture->rows = nullptr;
  picture->pixels = buffer;
  return true;
}

void ReleasePicture(BitmapImage* picture) {
  ReleasePictureMemory(picture->pixels);
  picture->pixels = nullptr;
}

// Scales source to two thirds and has Carvell crop it; on success
// destination holds the card picture and its size.
bool ScaleAndCrop(BitmapImage* source, BitmapImage* destination, int threshold, CropMethod method,
                  const ImageLibraryCalls& calls) {
  if (calls.scalioFileMode(source, destination, kScalioAreaAverage) == 0) return false;
  ReleasePicture(source);
  return calls.carvell(destination->pixels, &destination->width, &destination->height, kGreyBitCount,
                       static_cast<int>(method), threshold) != 0;
}

}  // namespace

bool PreparePicture(unsigned char* pixels, std::size_t capacity, int* width, int* height, int threshold,
                    const ImageLibraryCalls& calls) {
  return PreparePictureWithMethod(pixels, capacity, width, height, threshold, CropMethod::kBilinear, calls);
}

bool PreparePictureWithMethod(unsigned char* pixels, std::size_t capacity, int* width, int* height,
                              int threshold, CropMethod method, const ImageLibraryCalls& calls) {
  const int w = *width;
  const int h = *height;
  if (calls.scalioFileMode == nullptr || calls.carvell == nullptr) return false;
  // The received rows must lie inside the receive buffer.
  if (w <= 0 || h <= 0 || std::uint64_t(w) * std::uint64_t(h) > capacity) return false;

  // Source: the received rows re-packed to a 4-byte stride, padding zero.
  BitmapImage source;
  if (!AllocateGreyPicture(w, h, &source)) return false;
  for (int i = 0; i < h; ++i) {
    std::memcpy(source.pixels + std::size_t(i) * source.stride, pixels + std::size_t(i) * w, w);
  }

  BitmapImage destination;
  // Two thirds of each side, the fraction dropped (w, h > 0, so no overflow).
  const int w2 = static_cast<int>((2 * std::int64_t{w}) / 3);
  const int h2 = static_cast<int>((2 * std::int64_t{h}) / 3);
  if (!AllocateGreyPicture(w2, h2, &destination)) {
    ReleasePicture(&source);
    return false;
  }
  const std::int64_t destinationImageSize = destination.imageSize;
  const bool cropped = ScaleAndCrop(&source, &destination, threshold, method, calls);
  ReleasePicture(&source);

  // The card picture: rows of BMP stride for its own width, which must lie
  // inside the picture Carvell was given (so its size fits a record) and
  // inside the receive buffer.
  const std::int64_t w3 = destination.width;
  const std::int64_t h3 = destination.height;
  const std::int64_t resultBytes = PictureStride(w3) * h3;
  const bool fits = cropped && w3 > 0 && h3 > 0 && w3 <= INT32_MAX && resultBytes <= destinationImageSize &&
                    static_cast<std::uint64_t>(resultBytes) <= capacity;
  if (fits) {
    std::memcpy(pixels, destination.pixels, static_cast<std::size_t>(resultBytes));
    *width = static_cast<int>(w3);
    *height = static_cast<int>(h3);
  }
  ReleasePicture(&destination);
  return fits;
}

}  // namespace device
