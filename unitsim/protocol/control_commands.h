// The operator's commands to a running simulated unit, one a line, from
// its standard input or its control socket:
//   state N     state code, 0 to 255 (decimal or 0x hex)
//   flags N     condition flags byte, 0 to 255 (decimal or 0x hex)
//   unplug      every transfer fails, the names no longer open
//   replug      the names open again
//   show        report the panel
//   quit        end the unit
// The answer is one line: "ok <panel>" or "error: <why>".
#pragma once

#include <string>

#include "protocol/simulated_unit.h"

namespace unitsim {

struct ControlResult {
  std::string reply;
  bool quit = false;
};

ControlResult ApplyControlCommand(const std::string& line, SimulatedUnit& unit);

// "state 32 flags 0x81 plugged" (or "unplugged").
std::string DescribePanel(const UnitPanel& panel);

// A byte value written in decimal or 0x hex; false for anything else.
bool ParseByteValue(const std::string& text, std::uint8_t* value);

}  // namespace unitsim
