// Parsing the host's command packets.
#include "protocol/command_packet.h"

namespace unitsim {

bool ParseCommandPacket(const std::uint8_t* bytes, std::size_t count, CommandPacket* packet) {
  if (bytes == nullptr || count != kCommandPacketBytes) return false;
  if (bytes[0] != kEscape || bytes[1] != kPictureCommand) return false;
  packet->requestCode = bytes[2];
  return true;
}

}  // namespace unitsim
