// Listing the units (see device_list.h). A name that opens is free; one
// that does not is asked once more through the still-image stand-in,
// which tells a held name from an absent one.
#include "devices/device_list.h"

#include "log/backend_log.h"
#include "platform/platform.h"
#include "platform/posix/stillimage_probe.h"
#include "transport/transport.h"

namespace velmora_sane {

UnitPresence ProbeUnit(char deviceCharacter) {
  char name[device::kDeviceNameBufferBytes];
  device::BuildDeviceName(deviceCharacter, name);
  const platform::FileHandle handle = platform::OpenDeviceFile(name);
  if (handle != platform::kInvalidFile) {
    platform::CloseDeviceFile(handle);
    return UnitPresence::kFree;
  }
  return platform::posix::ProbeStillImageName(name) == platform::posix::StillImageNameState::kHeld
             ? UnitPresence::kHeldElsewhere
             : UnitPresence::kAbsent;
}

bool ParseDeviceName(const char* name, char* deviceCharacter) {
  if (name == nullptr || name[0] == '\0' || name[1] != '\0') return false;
  for (int i = 0; i < device::kDeviceNameCount; ++i) {
    if (device::DeviceCharacter(i) == name[0]) {
      *deviceCharacter = name[0];
      return true;
    }
  }
  return false;
}

const SANE_Device** DeviceList::Refresh(const std::vector<char>& deviceCharacters, char heldHere) {
  Clear();
  for (char c : deviceCharacters) {
    if (c != heldHere && ProbeUnit(c) == UnitPresence::kAbsent) continue;
    names_.push_back(std::string(1, c));
    Log(kLogStep, "unit answers under '%c'", c);
  }
  // The records point into names_, which no longer grows.
  for (const std::string& name : names_) {
    devices_.push_back(SANE_Device{name.c_str(), kVendor, kModel, kDeviceType});
  }
  for (const SANE_Device& record : devices_) list_.push_back(&record);
  list_.push_back(nullptr);
  return list_.data();
}

void DeviceList::Clear() {
  list_.clear();
  devices_.clear();
  names_.clear();
}

}  // namespace velmora_sane
