// The device library's one state record (see device_state.h).
#include "state/device_state.h"

namespace device {
namespace {

// Compiles only while every default of the record, the lock's included, is
// a constant expression: deviceState is then initialised before any code
// of the process runs.
constexpr bool IsConstantInitialisable() {
  DeviceState probe{};
  return probe.port.deviceHandle == platform::kInvalidFile && probe.imageLibraries.carvell == nullptr;
}
static_assert(IsConstantInitialisable(), "DeviceState must be constant-initialisable");

}  // namespace

DeviceState deviceState;

}  // namespace device
