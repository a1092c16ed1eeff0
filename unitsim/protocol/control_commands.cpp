// Parsing and applying the operator's control commands.
#include "protocol/control_commands.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace unitsim {
namespace {

constexpr unsigned long kMaxByteValue = 255;

ControlResult Ok(const SimulatedUnit& unit) { return {"ok " + DescribePanel(unit.Panel()), false}; }
ControlResult Error(const std::string& why) { return {"error: " + why, false}; }

bool IsUnitCommand(const std::string& command) {
  for (const char* own : {"state", "flags", "unplug", "replug", "show", "quit"}) {
    if (command == own) return true;
  }
  return false;
}

}  // namespace

bool ParseByteValue(const std::string& text, std::uint8_t* value) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  char* end = nullptr;
  const unsigned long parsed = std::strtoul(text.c_str(), &end, 0);
  if (end == text.c_str() || *end != '\0' || parsed > kMaxByteValue) return false;
  *value = static_cast<std::uint8_t>(parsed);
  return true;
}

std::string DescribePanel(const UnitPanel& panel) {
  char text[64];
  std::snprintf(text, sizeof text, "state %u flags 0x%02x %s", static_cast<unsigned>(panel.stateCode),
                static_cast<unsigned>(panel.conditionFlags), panel.pluggedIn ? "plugged" : "unplugged");
  return text;
}

ControlResult ApplyControlCommand(const std::string& line, SimulatedUnit& unit) {
  std::istringstream words(line);
  std::string command, argument, extra;
  words >> command >> argument >> extra;
  // Commands of the scan source (cards, faults) come with words of their own.
  std::string sourceReply;
  if (!IsUnitCommand(command) && unit.Source().ApplyControlCommand(line, unit.Panel(), &sourceReply)) {
    return {sourceReply, false};
  }
  if (!extra.empty()) return Error("too many words");

  if (command == "state" || command == "flags") {
    std::uint8_t value;
    if (!ParseByteValue(argument, &value)) return Error(command + " needs a value from 0 to 255");
    (command == "state" ? unit.Panel().stateCode : unit.Panel().conditionFlags) = value;
    return Ok(unit);
  }
  if (!argument.empty()) return Error(command + " takes no value");
  if (command == "unplug") {
    unit.Unplug();
    return Ok(unit);
  }
  if (command == "replug") {
    unit.Replug();
    return Ok(unit);
  }
  if (command == "show") return Ok(unit);
  if (command == "quit") return {"ok quitting", true};
  if (command.empty()) return Error("empty command");
  return Error("unknown command '" + command + "' (state N, flags N, unplug, replug, show, quit)");
}

}  // namespace unitsim
