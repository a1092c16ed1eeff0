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
#include "state/last_error.h"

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
  if (width <= 0 || height <= 0) {
    NoteError(VELMORA_ERROR_REPLY_SIZE, "a picture of %d x %d pixels is too small to scale to two thirds",
              width, height);
    return false;
  }
  const std::int64_t stride = PictureStride(width);
  const std::int64_t imageSize = stride * height;
  if (stride > INT32_MAX || imageSize > INT32_MAX) {
    NoteError(VELMORA_ERROR_REPLY_SIZE, "a picture of %d x %d pixels is too large for a picture record",
              width, height);
    return false;
  }
  unsigned char* buffer =
      static_cast<unsigned char*>(AllocatePictureMemory(std::uint64_t(imageSize) + kBufferSlackBytes));
  if (buffer == nullptr) {
    NoteError(VELMORA_ERROR_OUT_OF_MEMORY, "cannot allocate %lld bytes for a %d x %d picture",
              static_cast<long long>(imageSize) + static_cast<long long>(kBufferSlackBytes), width, height);
    return false;
  }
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

// Carvell returned 0: its own reason when it gives one, in the device
// library's codes.
void NoteCarvellFailure(const ImageLibraryCalls& calls, int threshold) {
  if (calls.carvellGetLastError == nullptr) {
    NoteError(VELMORA_ERROR_NO_CARD,
              "no card found in the picture (threshold %d); this Carvell does not say which stage failed",
              threshold);
    return;
  }
  char reason[kLastErrorTextBytes] = {};
  const int code = calls.carvellGetLastError(reason, static_cast<int>(sizeof reason));
  switch (code) {
    case CARVELL_ERROR_OUT_OF_MEMORY:
      NoteError(VELMORA_ERROR_OUT_OF_MEMORY, "Carvell: %s", reason);
      break;
    case CARVELL_ERROR_RESULT_TOO_LARGE:
      NoteError(VELMORA_ERROR_RESULT_TOO_LARGE, "Carvell: %s", reason);
      break;
    case CARVELL_ERROR_NO_SIDE_EDGES:
    case CARVELL_ERROR_NO_TOP_BOTTOM_EDGES:
    case CARVELL_ERROR_SIDE_SELECTION:
    case CARVELL_ERROR_GEOMETRY:
    case CARVELL_ERROR_ROTATE_CROP:
      NoteError(VELMORA_ERROR_NO_CARD, "no card found: %s", reason);
      break;
    default:
      NoteError(VELMORA_ERROR_INTERNAL, "Carvell failed (code %d): %s", code, reason);
      break;
  }
}

// Scales source to two thirds and has Carvell crop it; on success
// destination holds the card picture and its size.
bool ScaleAndCrop(BitmapImage* source, BitmapImage* destination, int threshold, CropMethod method,
                  const ImageLibraryCalls& calls) {
  if (calls.scalioFileMode(source, destination, kScalioAreaAverage) == 0) {
    NoteError(VELMORA_ERROR_SCALING_FAILED, "Scalio did not scale the %d x %d picture to %d x %d",
              source->width, source->height, destination->width, destination->height);
    return false;
  }
  ReleasePicture(source);
  if (calls.carvell(destination->pixels, &destination->width, &destination->height, kGreyBitCount,
                    static_cast<int>(method), threshold) != 0) {
    return true;
  }
  NoteCarvellFailure(calls, threshold);
  return false;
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
  if (calls.scalioFileMode == nullptr || calls.carvell == nullptr) {
    NoteError(VELMORA_ERROR_PORT_NOT_OPEN, "the image libraries are not bound: call OpenUSBPort first");
    return false;
  }
  // The received rows must lie inside the receive buffer.
  if (w <= 0 || h <= 0 || std::uint64_t(w) * std::uint64_t(h) > capacity) {
    NoteError(VELMORA_ERROR_INTERNAL, "a %d x %d picture does not lie in its receive buffer", w, h);
    return false;
  }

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
  } else if (cropped) {
    NoteError(VELMORA_ERROR_RESULT_TOO_LARGE,
              "Carvell's card picture of %lld x %lld pixels does not fit the %d x %d picture it was given",
              static_cast<long long>(w3), static_cast<long long>(h3), w2, h2);
  }
  ReleasePicture(&destination);
  return fits;
}

}  // namespace device
