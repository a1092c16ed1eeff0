// The units behind the still-image driver's twenty device names, seen
// directly through the platform layer (the device library opens only the
// first that answers): the list of -L, and the choice of one unit for -d.
//
// Looking at a unit opens its device name and pipe 2 and reads one status
// reply; nothing is sent to it.
#pragma once

#include <string>
#include <vector>

#include "VelmoraDll.h"
#include "platform/platform.h"

struct UnitSighting {
  char character;
  bool held;            // the name exists but another program holds it
  bool statusRead;      // status below is valid
  DeviceStatus status;  // when statusRead
  std::string reason;   // why the status could not be read
};

// The twenty characters in the library's search order: '0' to '9', ':' to 'C'.
const std::vector<char>& DeviceCharacters();

// "\\.\Usbscan" + character.
std::string DeviceName(char character);

// Every name that answers (held ones included), in search order.
std::vector<UnitSighting> FindUnits();

// One name: whether a unit answers there and whether it is held. Nothing
// stays open.
enum class UnitPresence { kAbsent, kHeld, kFree };
UnitPresence ProbeUnit(char character, std::string* reason);

// Opens every device name but `chosen` that opens, so that the device
// library's search can find no other unit; Release lets them go again.
class OtherUnitsHeld {
 public:
  explicit OtherUnitsHeld(char chosen);
  ~OtherUnitsHeld();
  OtherUnitsHeld(const OtherUnitsHeld&) = delete;
  OtherUnitsHeld& operator=(const OtherUnitsHeld&) = delete;

 private:
  std::vector<platform::FileHandle> held_;
};

// One line of -L for a unit.
std::string DescribeSighting(const UnitSighting& unit);
