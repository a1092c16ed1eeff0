// The status query. The library sends no command for it: the unit answers
// every read of pipe 2 with its status of that moment. A short reply still
// counts; the bytes that did not arrive read as 0.
#include "status/query_status.h"

#include "transport/transport.h"

namespace device {
namespace {

// Condition flags in byte 1 of the reply (bit 2 feeds no field).
constexpr std::uint8_t kHeadRaisedBit = 1u << 0;
constexpr std::uint8_t kCoverRaisedBit = 1u << 1;
constexpr std::uint8_t kChecksumErrorBit = 1u << 3;
constexpr std::uint8_t kHeadOverheatedBit = 1u << 4;
constexpr std::uint8_t kPaperOutBit = 1u << 5;
constexpr std::uint8_t kRibbonOutBit = 1u << 6;
constexpr std::uint8_t kCardJamBit = 1u << 7;

std::int32_t Flag(std::uint8_t flags, std::uint8_t bit) { return (flags & bit) != 0 ? 1 : 0; }

}  // namespace

void DecodeStatusReply(const std::uint8_t* reply, DeviceStatus* status) {
  const std::uint8_t flags = reply[1];
  status->state = reply[0];
  status->headRaised = Flag(flags, kHeadRaisedBit);
  status->coverRaised = Flag(flags, kCoverRaisedBit);
  status->checksumError = Flag(flags, kChecksumErrorBit);
  status->headOverheated = Flag(flags, kHeadOverheatedBit);
  status->paperOut = Flag(flags, kPaperOutBit);
  status->ribbonOut = Flag(flags, kRibbonOutBit);
  status->cardJam = Flag(flags, kCardJamBit);
}

bool QueryStatusLocked(DeviceStatus* status) {
  if (status == nullptr) return false;
  std::uint8_t reply[kStatusBufferBytes] = {};
  std::uint32_t bytesRead = 0;
  if (!ReadStatusPipe(kStatusReplyBytes, reply, &bytesRead)) return false;
  DecodeStatusReply(reply, status);
  return true;
}

}  // namespace device
