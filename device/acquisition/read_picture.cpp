// ReadPictureDataToBmp, in order:
//
//   1. check the name and the threshold (nothing is sent when they are bad);
//   2. read the status and require the idle state;
//   3. picture query ESC 'N' 8, ready wait (20 polls), reply: the side code
//      gives the picture mode and the requests (picture_plan.h);
//   4. for each side: give up if the unit's latest state is the error
//      state; request, ready wait (10 polls), reply with the size (refused
//      when a side is 0 or the picture exceeds the size ceiling of
//      receive_buffer.h), receive buffer and the reads of the data;
//   5. once all pictures are in: for each, its file name, PreparePicture
//      with the size from its own reply, and the BMP file.
//
// A file that could not be written completely fails the call (the writer
// leaves no incomplete file behind, and the name keeps what it held); a
// file written before a later failure stays. All buffers are released on
// every path. Each failure's reason is noted where it is seen (state/last_error.h);
// this file adds which picture it concerned.
#include "acquisition/read_picture.h"

#include <cstring>

#include "acquisition/picture_plan.h"
#include "acquisition/receive_buffer.h"
#include "acquisition/unit_exchange.h"
#include "binding/image_libraries.h"
#include "picture/picture_bmp_writer.h"
#include "picture/picture_file_names.h"
#include "picture/prepare_picture.h"
#include "state/device_state.h"
#include "status/query_status.h"

namespace device {
namespace {

constexpr int kMaxPictures = 2;

struct PictureCall {
  PicturePlan plan{};
  ReceivedPicture pictures[kMaxPictures];
  char* nameBuffer = nullptr;

  ~PictureCall() {
    for (ReceivedPicture& picture : pictures) ReleaseReceivedPicture(&picture);
    ReleasePictureFileName(nameBuffer);
  }
};

bool SendRequest(std::uint8_t requestCode) {
  if (SendPictureRequest(requestCode)) return true;
  char request[kRequestTextBytes];
  DescribeRequest(requestCode, request);
  AddErrorContext("sending %s", request);
  return false;
}

bool FetchPicture(std::uint8_t requestCode, ReceivedPicture* picture) {
  if (deviceState.libraryStatus.state == kStateError) {
    NoteNotIdle(deviceState.libraryStatus);
    return false;
  }
  if (!SendRequest(requestCode)) return false;
  if (!WaitForPictureReply(requestCode, kPictureRequestReadyPolls, &deviceState.libraryStatus)) return false;
  PictureReply reply{};
  if (!ReadPictureReply(requestCode, &reply)) return false;
  return ReceivePicture(requestCode, reply.width, reply.height, picture);
}

bool StorePicture(const char* fileName, int threshold, int side, PictureCall* call) {
  BuildPictureFileName(fileName, call->plan.pictureCount, side, call->nameBuffer);
  ReceivedPicture& picture = call->pictures[side];
  int width = picture.width;
  int height = picture.height;
  const ImageLibraryBinding& bound = deviceState.imageLibraries;
  const ImageLibraryCalls calls{bound.scalioFileMode, bound.carvell, bound.carvellGetLastError};
  if (!PreparePicture(picture.pixels, picture.capacity, &width, &height, threshold, calls)) {
    if (call->plan.pictureCount == 1) {
      AddErrorContext("the picture for %s", call->nameBuffer);
    } else {
      AddErrorContext("picture %d of 2 (for %s)", side + 1, call->nameBuffer);
    }
    return false;
  }
  BitmapImage prepared{};
  prepared.width = width;
  prepared.height = height;
  prepared.bitCount = 8;
  prepared.stride = static_cast<std::int32_t>(PictureStride(width));
  prepared.imageSize = prepared.stride * height;
  prepared.rows = nullptr;
  prepared.pixels = picture.pixels;
  return WritePictureFile(prepared, call->nameBuffer) == platform::FileReplaceResult::kReplaced;
}

bool FetchAndStorePictures(const char* fileName, int* pictureMode, int threshold) {
  if (!SendRequest(kPictureQueryRequest)) return false;
  if (!WaitForPictureReply(kPictureQueryRequest, kPictureQueryReadyPolls, &deviceState.libraryStatus))
    return false;
  PictureReply query{};
  if (!ReadPictureReply(kPictureQueryRequest, &query)) return false;

  PictureCall call;
  call.plan = PlanPictures(query.sideCode);
  *pictureMode = call.plan.pictureMode;

  for (int side = 0; side < call.plan.pictureCount; ++side) {
    if (!FetchPicture(call.plan.requestCodes[side], &call.pictures[side])) return false;
  }
  call.nameBuffer = AllocatePictureFileName(fileName);
  if (call.nameBuffer == nullptr) {
    NoteError(VELMORA_ERROR_OUT_OF_MEMORY, "cannot allocate the file name's buffer");
    return false;
  }
  for (int side = 0; side < call.plan.pictureCount; ++side) {
    if (!StorePicture(fileName, threshold, side, &call)) return false;
  }
  return true;
}

}  // namespace

namespace {

bool CheckArguments(const char* fileName, const int* pictureMode, int threshold) {
  if (fileName == nullptr || fileName[0] == '\0') {
    NoteError(VELMORA_ERROR_BAD_ARGUMENT, "the file name is empty");
  } else if (pictureMode == nullptr) {
    NoteError(VELMORA_ERROR_BAD_ARGUMENT, "ReadPictureDataToBmp was given no pictureMode to write");
  } else if (threshold < kThresholdMinimum || threshold > kThresholdMaximum) {
    NoteError(VELMORA_ERROR_BAD_ARGUMENT, "the threshold must be 0 to 255, not %d", threshold);
  } else {
    return true;
  }
  return false;
}

}  // namespace

int ReadPictureDataToBmpLocked(const char* fileName, int* pictureMode, int threshold) {
  if (!CheckArguments(fileName, pictureMode, threshold)) return 0;
  if (!QueryStatusLocked(&deviceState.libraryStatus)) return 0;
  if (deviceState.libraryStatus.state != kStateIdle) {
    NoteNotIdle(deviceState.libraryStatus);
    return 0;
  }
  return FetchAndStorePictures(fileName, pictureMode, threshold) ? 1 : 0;
}

}  // namespace device
