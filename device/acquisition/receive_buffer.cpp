// Receive buffers (see receive_buffer.h).
#include "acquisition/receive_buffer.h"

#include <climits>

#include "acquisition/unit_exchange.h"
#include "picture/picture_memory.h"
#include "picture/prepare_picture.h"
#include "platform/failure.h"
#include "state/environment_setting.h"
#include "state/last_error.h"
#include "transport/transport.h"

namespace device {
namespace {

// A data read failed after `received` of the `needed` bytes. A read call
// that succeeded with nothing (twice) leaves no system reason: the unit
// has stopped sending.
void NoteDataReadFailure(std::uint64_t received, std::uint64_t needed, const char* request) {
  if (platform::LastFailure().kind == platform::FailureKind::kNone) {
    NoteError(VELMORA_ERROR_SHORT_DATA,
              "the unit stopped sending after %llu of the %llu bytes of the picture of %s; no file was "
              "written for it",
              static_cast<unsigned long long>(received), static_cast<unsigned long long>(needed), request);
  } else {
    AddErrorContext("receiving the picture data of %s (%llu of %llu bytes arrived)", request,
                    static_cast<unsigned long long>(received), static_cast<unsigned long long>(needed));
  }
}

// The first read asks for the whole buffer's rows; while less than the
// picture needs has arrived, each further read asks for the rest.
bool ReadPictureData(unsigned char* pixels, std::uint64_t count, std::uint64_t needed, const char* request) {
  std::uint64_t received = 0;
  std::uint64_t asked = count;
  int reads = 0;
  do {
    std::uint32_t bytesRead = 0;
    if (!ReadDataPipe(static_cast<int>(asked), pixels + received, &bytesRead)) {
      NoteDataReadFailure(received, needed, request);
      return false;
    }
    received += bytesRead;
    asked = needed > received ? needed - received : 0;
  } while (received < needed && ++reads < kMaxPictureDataReads);
  if (received >= needed) return true;
  NoteError(VELMORA_ERROR_SHORT_DATA,
            "the unit sent only %llu of the %llu bytes of the picture of %s in %d reads; no file was written "
            "for it",
            static_cast<unsigned long long>(received), static_cast<unsigned long long>(needed), request,
            kMaxPictureDataReads);
  return false;
}

}  // namespace

std::uint64_t MaxPicturePixels() {
  return NumberSetting(kMaxPicturePixelsVariable, kDefaultMaxPicturePixels, kLargestMaxPicturePixels);
}

bool PictureSizeAccepted(int width, int height) {
  return width > 0 && height > 0 &&
         static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= MaxPicturePixels();
}

bool ReceivePicture(std::uint8_t requestCode, int width, int height, ReceivedPicture* picture) {
  *picture = ReceivedPicture{};
  char request[kRequestTextBytes];
  DescribeRequest(requestCode, request);
  if (width <= 0 || height <= 0) {
    NoteError(VELMORA_ERROR_REPLY_SIZE, "the answer to %s gives a picture of %d x %d pixels", request, width,
              height);
    return false;
  }
  if (!PictureSizeAccepted(width, height)) {
    NoteError(VELMORA_ERROR_REPLY_SIZE,
              "the answer to %s gives a picture of %d x %d pixels, more than the %llu the library takes "
              "(%s)",
              request, width, height, static_cast<unsigned long long>(MaxPicturePixels()),
              kMaxPicturePixelsVariable);
    return false;
  }
  const std::uint64_t count = static_cast<std::uint64_t>(PictureStride(width)) * height;
  if (count > INT_MAX) {
    NoteError(VELMORA_ERROR_REPLY_SIZE,
              "the answer to %s gives a picture of %d x %d pixels, more than one read can receive (2 GiB)",
              request, width, height);
    return false;
  }
  auto* pixels = static_cast<unsigned char*>(AllocatePictureMemory(count + kReceiveReserveBytes));
  if (pixels == nullptr) {
    NoteError(VELMORA_ERROR_OUT_OF_MEMORY, "cannot allocate %llu bytes to receive the %d x %d picture of %s",
              static_cast<unsigned long long>(count + kReceiveReserveBytes), width, height, request);
    return false;
  }
  const std::uint64_t needed = static_cast<std::uint64_t>(width) * height;
  if (!ReadPictureData(pixels, count, needed, request)) {
    ReleasePictureMemory(pixels);
    return false;
  }
  picture->pixels = pixels;
  picture->capacity = static_cast<std::size_t>(count + kReceiveReserveBytes);
  picture->width = width;
  picture->height = height;
  return true;
}

bool ReceivePicture(int width, int height, ReceivedPicture* picture) {
  return ReceivePicture(kUnnamedRequest, width, height, picture);
}

void ReleaseReceivedPicture(ReceivedPicture* picture) {
  ReleasePictureMemory(picture->pixels);
  *picture = ReceivedPicture{};
}

}  // namespace device
