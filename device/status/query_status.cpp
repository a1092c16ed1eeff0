// The status query. The library sends no command for it: the unit answers
// every read of pipe 2 with its status of that moment. A short reply still
// counts; the bytes that did not arrive read as 0.
#include "status/query_status.h"

#include <cstdio>

#include "state/last_error.h"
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
  if (status == nullptr) {
    NoteError(VELMORA_ERROR_BAD_ARGUMENT, "QueryStatus was given no DeviceStatus record");
    return false;
  }
  std::uint8_t reply[kStatusBufferBytes] = {};
  std::uint32_t bytesRead = 0;
  if (!ReadStatusPipe(kStatusReplyBytes, reply, &bytesRead)) {
    if (CallErrorCode() != VELMORA_ERROR_PORT_NOT_OPEN)
      AddErrorContext("the unit does not answer its status");
    return false;
  }
  DecodeStatusReply(reply, status);
  return true;
}

const char* DescribeUnitState(std::int32_t state) {
  switch (state) {
    case 0:
      return "idle";
    case 16:
      return "automatic positioning";
    case 32:
      return "scanning";
    case 48:
      return "scan sensor calibration";
    case 80:
      return "printing";
    case 96:
      return "feeding a label";
    case 112:
      return "feeding for printing";
    case 128:
      return "feeding for scanning";
    case 240:
      return "error";
    default:
      return "unknown state";
  }
}

void DescribeStatusFlags(const DeviceStatus& status, char (&text)[kStatusFlagsTextBytes]) {
  struct Flag {
    std::int32_t value;
    const char* words;
  };
  const Flag flags[] = {
      {status.cardJam, "card jammed"},          {status.coverRaised, "scan cover raised"},
      {status.headRaised, "print head raised"}, {status.headOverheated, "print head overheated"},
      {status.paperOut, "paper out"},           {status.ribbonOut, "ribbon out"},
      {status.checksumError, "checksum error"},
  };
  text[0] = '\0';
  std::size_t used = 0;
  for (const Flag& flag : flags) {
    if (flag.value != 1) continue;
    const int written =
        std::snprintf(text + used, sizeof text - used, "%s%s", used == 0 ? "" : ", ", flag.words);
    if (written < 0 || static_cast<std::size_t>(written) >= sizeof text - used) break;
    used += static_cast<std::size_t>(written);
  }
  if (used == 0) std::snprintf(text, sizeof text, "no flags");
}

void NoteNotIdle(const DeviceStatus& status) {
  char flags[kStatusFlagsTextBytes];
  DescribeStatusFlags(status, flags);
  NoteError(VELMORA_ERROR_NOT_IDLE, "the unit is not idle: state %d (%s), %s", static_cast<int>(status.state),
            DescribeUnitState(status.state), flags);
}

}  // namespace device
