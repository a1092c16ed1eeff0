// What the operator of the simulated unit sets: its state code, its
// condition flags, and whether it is plugged in.
#pragma once

#include <cstdint>

namespace unitsim {

struct UnitPanel {
  std::uint8_t stateCode = 0;       // byte 0 of the status reply (0 idle, 32 scanning, 240 error, ...)
  std::uint8_t conditionFlags = 0;  // byte 1: bit 0 head raised ... bit 7 card jammed
  bool pluggedIn = true;
};

}  // namespace unitsim
