// Names of the simulated unit's faults (see unit_faults.h).
#include "faults/unit_faults.h"

namespace unitsim {
namespace {

const char* const kFaultNames[kUnitFaultCount] = {
    "never-ready", "status-fails",       "empty-reply",    "short-data",   "zero-width", "zero-height",
    "huge-size",   "unplug-mid-picture", "stops-replying", "late-replies", "half-reply",
};

}  // namespace

const char* FaultName(UnitFault fault) { return kFaultNames[static_cast<int>(fault)]; }

bool ParseFaultName(const std::string& name, UnitFault* fault) {
  for (int i = 0; i < kUnitFaultCount; ++i) {
    if (name == kFaultNames[i]) {
      *fault = static_cast<UnitFault>(i);
      return true;
    }
  }
  return false;
}

std::string AllFaultNames() {
  std::string names;
  for (int i = 0; i < kUnitFaultCount; ++i) names += (i ? " " : "") + std::string(kFaultNames[i]);
  return names;
}

std::string DescribeFaults(const UnitFaults& faults) {
  std::string names;
  for (int i = 0; i < kUnitFaultCount; ++i) {
    if (faults.on[i]) names += (names.empty() ? "" : " ") + std::string(kFaultNames[i]);
  }
  return names.empty() ? "none" : names;
}

}  // namespace unitsim
