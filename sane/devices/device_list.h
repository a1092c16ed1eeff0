// The units the backend offers: for each configured device character, a
// unit that answers under its device name is listed as a SANE device
// named by that character ("0"; the frontend sees "velmora:0"), vendor
// "Velmora", model "MRK-4400", type "card scanner". A unit that another
// program holds still answers and is listed; opening it then reports the
// device busy.
#pragma once

#include <string>
#include <vector>

#include <sane/sane.h>

namespace velmora_sane {

constexpr char kVendor[] = "Velmora";
constexpr char kModel[] = "MRK-4400";
constexpr char kDeviceType[] = "card scanner";

// How a device name of the driver answers right now.
enum class UnitPresence { kAbsent, kHeldElsewhere, kFree };
UnitPresence ProbeUnit(char deviceCharacter);

// The device character a SANE device name stands for; false for a name
// that is none of ours.
bool ParseDeviceName(const char* name, char* deviceCharacter);

class DeviceList {
 public:
  DeviceList() = default;
  DeviceList(const DeviceList&) = delete;
  DeviceList& operator=(const DeviceList&) = delete;

  // Probes each character in order and returns the null-terminated list
  // of the units that answer, valid until the next Refresh or Clear.
  // heldHere: the character of the unit this process holds open (listed
  // without a probe), or '\0'.
  const SANE_Device** Refresh(const std::vector<char>& deviceCharacters, char heldHere);
  void Clear();

 private:
  std::vector<std::string> names_;
  std::vector<SANE_Device> devices_;
  std::vector<const SANE_Device*> list_;
};

}  // namespace velmora_sane
