// Command packets, ready polls and picture replies (see unit_exchange.h).
#include "acquisition/unit_exchange.h"

#include <cstdio>

#include "acquisition/picture_plan.h"
#include "platform/platform.h"
#include "state/last_error.h"
#include "status/query_status.h"
#include "transport/transport.h"

namespace device {
namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kPictureCommand = 0x4E;  // 'N'
constexpr int kCommandPacketBytes = 3;
constexpr int kPictureReplyBytes = 6;
constexpr int kPictureReplyBufferBytes = 12;  // zeroed before each read

class OneSecondPacer final : public ReadyPollPacer {
 public:
  bool PauseAfterPoll(int, int) override {
    platform::Pause(kReadyPollPauseMilliseconds);
    return true;
  }
};

}  // namespace

bool SendPictureRequest(std::uint8_t requestCode) {
  const std::uint8_t packet[kCommandPacketBytes] = {kEscape, kPictureCommand, requestCode};
  return SendCommand(kCommandPacketBytes, packet);
}

void DescribeRequest(std::uint8_t requestCode, char (&text)[kRequestTextBytes]) {
  const char* what = "";
  switch (requestCode) {
    case kUnnamedRequest:
      std::snprintf(text, sizeof text, "the request");
      return;
    case kPictureQueryRequest:
      what = " (the picture query)";
      break;
    case 2:
      what = " (the single picture)";
      break;
    case 0:
      what = " (the first of two pictures)";
      break;
    case 1:
    case 3:
      what = " (the second of two pictures)";
      break;
    default:
      break;
  }
  std::snprintf(text, sizeof text, "request %u%s", static_cast<unsigned>(requestCode), what);
}

ReadyPoll PollPictureReply(DeviceStatus* latestStatus) {
  std::uint8_t reply[kStatusBufferBytes] = {};
  std::uint32_t bytesRead = 0;
  if (!ReadStatusPipe(kStatusReplyBytes, reply, &bytesRead)) return ReadyPoll::kReadFailed;
  DecodeStatusReply(reply, latestStatus);
  return (reply[kReadyByte] & kReadyBit) != 0 ? ReadyPoll::kReady : ReadyPoll::kNotReady;
}

bool WaitForPictureReply(std::uint8_t requestCode, int polls, DeviceStatus* latestStatus) {
  OneSecondPacer pacer;
  return WaitForPictureReply(requestCode, polls, latestStatus, pacer);
}

bool WaitForPictureReply(std::uint8_t requestCode, int polls, DeviceStatus* latestStatus,
                         ReadyPollPacer& pacer) {
  char request[kRequestTextBytes];
  DescribeRequest(requestCode, request);
  for (int poll = 1; poll <= polls; ++poll) {
    const ReadyPoll outcome = PollPictureReply(latestStatus);
    if (outcome == ReadyPoll::kReadFailed) {
      AddErrorContext("waiting for the answer to %s", request);
      return false;
    }
    if (outcome == ReadyPoll::kReady) return true;
    if (!pacer.PauseAfterPoll(poll, polls)) return false;
  }
  NoteError(VELMORA_ERROR_NOT_READY,
            "the unit did not raise its ready bit in %d polls (about %d s) after %s%s", polls, polls, request,
            requestCode == kPictureQueryRequest
                ? ": is a card in the unit? (insert one, or wait until it is scanned)"
                : "");
  return false;
}

bool ReadPictureReply(PictureReply* reply) { return ReadPictureReply(kUnnamedRequest, reply); }

bool ReadPictureReply(std::uint8_t requestCode, PictureReply* reply) {
  std::uint8_t bytes[kPictureReplyBufferBytes] = {};
  std::uint32_t bytesRead = 0;
  if (!ReadDataPipe(kPictureReplyBytes, bytes, &bytesRead)) {
    char request[kRequestTextBytes];
    DescribeRequest(requestCode, request);
    AddErrorContext("reading the answer to %s", request);
    return false;
  }
  reply->width = bytes[0] | bytes[1] << 8;
  reply->height = bytes[2] | bytes[3] << 8;
  reply->sideCode = bytes[4];
  return true;
}

}  // namespace device
