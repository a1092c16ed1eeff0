// The units behind the driver's names (see unit_list.h).
#include "unit_list.h"

#include <cstdint>

#include "platform/failure.h"
#include "status/query_status.h"
#include "transport/transfer_limits.h"

namespace {

// Looks at units by trying to open the driver's device names one after another and sorting each
// result into open, busy or absent. FindUnits hands each handle it opens to ReadSighting, which
// reads the status and closes the handle; DescribeSighting turns the result into text. The
// platform layer's last failure is state shared by these steps, so it has to be read straight
// after the failed open.
constexpr std::uint32_t kStatusReplyBytes = 8;

// Takes over `device`, which must be open, and closes it whether or not pipe 2 opens or answers. A
// missing status does not drop the unit: it is still listed, with the cause in `reason`.
UnitSighting ReadSighting(char character, platform::FileHandle device) {
  UnitSighting unit{character, false, false, DeviceStatus{}, ""};
  const std::string pipe = DeviceName(character) + "\\2";
  const platform::FileHandle status = platform::OpenDeviceFile(pipe.c_str());
  if (status == platform::kInvalidFile) {
    unit.reason = "pipe 2 does not open: " + std::string(platform::LastFailureText());
  } else {
    std::uint8_t reply[12] = {};
    std::uint32_t got = 0;
    // The device library's limit for a transfer: a unit that stops
    // answering costs the listing that long, not for ever.
    const std::uint32_t limit = device::TransferLimitMilliseconds(kStatusReplyBytes);
    // An empty reply that did not time out gets one more try. A timeout is not repeated, since
    // that could make one unit cost the listing the full limit twice.
    if (platform::ReadDeviceFile(status, reply, kStatusReplyBytes, &got, limit) !=
            platform::TransferResult::kTimedOut &&
        got == 0) {
      platform::ReadDeviceFile(status, reply, kStatusReplyBytes, &got, limit);
    }
    if (got > 0) {
      device::DecodeStatusReply(reply, &unit.status);
      unit.statusRead = true;
    } else {
      unit.reason = "no status reply";
    }
    platform::CloseDeviceFile(status);
  }
  platform::CloseDeviceFile(device);
  return unit;
}

}  // namespace

const std::vector<char>& DeviceCharacters() {
  static const std::vector<char> characters = [] {
    std::vector<char> all;
    // 0x30 to 0x43 gives twenty characters: after '9' (0x39) the run goes on through ':' to '@'
    // before it reaches 'A' (0x41).
    for (char c = 0x30; c <= 0x43; ++c) all.push_back(c);
    return all;
  }();
  return characters;
}

std::string DeviceName(char character) { return std::string("\\\\.\\Usbscan") + character; }

UnitPresence ProbeUnit(char character, std::string* reason) {
  const platform::FileHandle device = platform::OpenDeviceFile(DeviceName(character).c_str());
  if (device != platform::kInvalidFile) {
    platform::CloseDeviceFile(device);
    return UnitPresence::kFree;
  }
  *reason = platform::LastFailureText();
  // Only a busy failure shows that a unit is there; other failures count as absent. `reason` is
  // filled in both cases and left untouched for a free unit.
  return platform::LastFailure().kind == platform::FailureKind::kBusy ? UnitPresence::kHeld
                                                                      : UnitPresence::kAbsent;
}

std::vector<UnitSighting> FindUnits() {
  std::vector<UnitSighting> units;
  for (char character : DeviceCharacters()) {
    const platform::FileHandle device = platform::OpenDeviceFile(DeviceName(character).c_str());
    if (device != platform::kInvalidFile) {
      units.push_back(ReadSighting(character, device));
    } else if (platform::LastFailure().kind == platform::FailureKind::kBusy) {
      units.push_back(UnitSighting{character, true, false, DeviceStatus{}, platform::LastFailureText()});
    }
  }
  return units;
}

OtherUnitsHeld::OtherUnitsHeld(char chosen) {
  for (char character : DeviceCharacters()) {
    // The chosen name must stay closed here, or this object would itself keep the library from
    // opening it.
    if (character == chosen) continue;
    const platform::FileHandle device = platform::OpenDeviceFile(DeviceName(character).c_str());
    if (device != platform::kInvalidFile) held_.push_back(device);
  }
}

OtherUnitsHeld::~OtherUnitsHeld() {
  for (platform::FileHandle device : held_) platform::CloseDeviceFile(device);
}

std::string DescribeSighting(const UnitSighting& unit) {
  std::string line =
      std::string("device `") + unit.character + "' is an MRK-4400 at " + DeviceName(unit.character);
  // Held is tested first because a held sighting also has statusRead false and would otherwise be
  // reported as status unknown.
  if (unit.held) return line + ": held by another program";
  if (!unit.statusRead) return line + ": status unknown (" + unit.reason + ")";
  char flags[device::kStatusFlagsTextBytes];
  device::DescribeStatusFlags(unit.status, flags);
  return line + ": " + device::DescribeUnitState(unit.status.state) + " (state " +
         std::to_string(unit.status.state) + "), " + flags;
}
