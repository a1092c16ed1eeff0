// Receive buffers (see receive_buffer.h).
#include "acquisition/receive_buffer.h"

#include <climits>

#include "picture/picture_memory.h"
#include "picture/prepare_picture.h"
#include "transport/transport.h"

namespace device {

bool PictureSizeAccepted(int width, int height) {
  return width > 0 && height > 0 &&
         static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= kMaxPicturePixels;
}

bool ReceivePicture(int width, int height, ReceivedPicture* picture) {
  *picture = ReceivedPicture{};
  if (!PictureSizeAccepted(width, height)) return false;
  const std::uint64_t count = static_cast<std::uint64_t>(PictureStride(width)) * height;
  if (count > INT_MAX) return false;
  auto* pixels = static_cast<unsigned char*>(AllocatePictureMemory(count + kReceiveReserveBytes));
  if (pixels == nullptr) return false;
  std::uint32_t bytesRead = 0;
  if (!ReadDataPipe(static_cast<int>(count), pixels, &bytesRead)) {
    ReleasePictureMemory(pixels);
    return false;
  }
  picture->pixels = pixels;
  picture->capacity = static_cast<std::size_t>(count + kReceiveReserveBytes);
  picture->width = width;
  picture->height = height;
  return true;
}

void ReleaseReceivedPicture(ReceivedPicture* picture) {
  ReleasePictureMemory(picture->pixels);
  *picture = ReceivedPicture{};
}

}  // namespace device
