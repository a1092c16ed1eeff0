// The host's command packets, written to the device: ESC, 'N', request
// code (3 bytes).
#pragma once

#include <cstddef>
#include <cstdint>

namespace unitsim {

constexpr std::size_t kCommandPacketBytes = 3;
constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kPictureCommand = 0x4E;  // 'N'

struct CommandPacket {
  std::uint8_t requestCode;
};

// False for anything but a well-formed 3-byte packet.
bool ParseCommandPacket(const std::uint8_t* bytes, std::size_t count, CommandPacket* packet);

}  // namespace unitsim
