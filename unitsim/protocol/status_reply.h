// The unit's 8-byte status reply, answered on every read of pipe 2:
//   byte 0      state code
//   byte 1      condition flags
//   bytes 2-5   zero
//   byte 6      bit 0: a picture reply waits on pipe 3 (the ready bit)
//   byte 7      zero
#pragma once

#include <array>
#include <cstdint>

#include "protocol/unit_panel.h"

namespace unitsim {

constexpr std::size_t kStatusReplyBytes = 8;
constexpr std::size_t kReadyByte = 6;
constexpr std::uint8_t kReadyBit = 0x01;

using StatusReply = std::array<std::uint8_t, kStatusReplyBytes>;

StatusReply BuildStatusReply(const UnitPanel& panel, bool pictureReplyReady);

}  // namespace unitsim
