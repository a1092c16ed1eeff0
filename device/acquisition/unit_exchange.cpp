// Command packets, ready polls and picture replies (see unit_exchange.h).
#include "acquisition/unit_exchange.h"

#include "platform/platform.h"
#include "status/query_status.h"
#include "transport/transport.h"

namespace device {
namespace {

constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kPictureCommand = 0x4E;  // 'N'
constexpr int kCommandPacketBytes = 3;
constexpr int kPictureReplyBytes = 6;
constexpr int kPictureReplyBufferBytes = 12;  // zeroed before each read

}  // namespace

bool SendPictureRequest(std::uint8_t requestCode) {
  const std::uint8_t packet[kCommandPacketBytes] = {kEscape, kPictureCommand, requestCode};
  return SendCommand(kCommandPacketBytes, packet);
}

ReadyPoll PollPictureReply(DeviceStatus* latestStatus) {
  std::uint8_t reply[kStatusBufferBytes] = {};
  std::uint32_t bytesRead = 0;
  if (!ReadStatusPipe(kStatusReplyBytes, reply, &bytesRead)) return ReadyPoll::kReadFailed;
  DecodeStatusReply(reply, latestStatus);
  return (reply[kReadyByte] & kReadyBit) != 0 ? ReadyPoll::kReady : ReadyPoll::kNotReady;
}

bool WaitForPictureReply(int polls, DeviceStatus* latestStatus) {
  for (int poll = 0; poll < polls; ++poll) {
    const ReadyPoll outcome = PollPictureReply(latestStatus);
    if (outcome == ReadyPoll::kReadFailed) return false;
    if (outcome == ReadyPoll::kReady) return true;
    platform::Pause(kReadyPollPauseMilliseconds);
  }
  return false;
}

bool ReadPictureReply(PictureReply* reply) {
  std::uint8_t bytes[kPictureReplyBufferBytes] = {};
  std::uint32_t bytesRead = 0;
  if (!ReadDataPipe(kPictureReplyBytes, bytes, &bytesRead)) return false;
  reply->width = bytes[0] | bytes[1] << 8;
  reply->height = bytes[2] | bytes[3] << 8;
  reply->sideCode = bytes[4];
  return true;
}

}  // namespace device
