// The status as JSON (unit_status.h), from two tables: state words and
// flag names in the record's order.
#include "unit/unit_status.h"

#include <cstdint>

#include "api/json.h"

namespace bridge {
namespace {

struct StateWords {
  int state;
  const char* text;
};

constexpr StateWords kStateWords[] = {
    {0, "idle"},
    {16, "automatic positioning"},
    {32, "scanning"},
    {48, "scan sensor calibration"},
    {80, "printing"},
    {96, "feeding a label"},
    {112, "feeding for printing"},
    {128, "feeding for scanning"},
    {240, "error"},
};

// The pointer to member lets one loop read whichever field a row names, so a further flag needs
// only a row in kFlagNames.
struct FlagName {
  std::int32_t DeviceStatus::*field;
  const char* name;
};

constexpr FlagName kFlagNames[] = {
    {&DeviceStatus::headRaised, "headRaised"},
    {&DeviceStatus::coverRaised, "coverRaised"},
    {&DeviceStatus::checksumError, "checksumError"},
    {&DeviceStatus::headOverheated, "headOverheated"},
    {&DeviceStatus::paperOut, "paperOut"},
    {&DeviceStatus::ribbonOut, "ribbonOut"},
    {&DeviceStatus::cardJam, "cardJam"},
};

}  // namespace

// Searches the table from the start and returns a string literal, which the caller must not free.
// Code 80 gives "printing"; 81 matches no row and gives "unknown".
const char* StateText(int state) {
  for (const StateWords& words : kStateWords) {
    if (words.state == state) return words.text;
  }
  return "unknown";
}

std::string StatusJson(const DeviceStatus& status) {
  JsonObject flags;
  // Only exactly 1 counts as set: a field holding 0, 2 or -1 is reported as false. Table order
  // decides the order in which flags are added.
  for (const FlagName& flag : kFlagNames) flags.Add(flag.name, status.*flag.field == 1);
  return JsonObject()
      .Add("state", status.state)
      .Add("stateText", StateText(status.state))
      .AddJson("flags", flags.Text())
      .Text();
}

}  // namespace bridge
