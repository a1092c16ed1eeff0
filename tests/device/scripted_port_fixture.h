// A scripted unit for the device library's protocol tests, with stand-ins
// for the two image libraries that OpenUSBPort binds first, and the
// library's port record closed before and after, whatever a test did.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BitmapImage.h"
#include "VelmoraCall.h"
#include "binding/image_libraries.h"
#include "platform/testing/scripted_unit.h"
#include "state/device_state.h"
#include "transport/transport.h"

namespace device_test {

using platform::testing::EventKind;
using platform::testing::ReadReply;
using platform::testing::ScriptedUnit;
using platform::testing::WriteReply;
using Bytes = std::vector<std::uint8_t>;

inline std::string Device(char c) { return ScriptedUnit::DeviceName(c); }
inline std::string Pipe(char c, char digit) { return ScriptedUnit::PipeName(c, digit); }

// Image library functions that are bound but never called by these tests.
inline int VELMORA_CALL UnusedScalioFileMode(BitmapImage*, BitmapImage*, int) { return 0; }
inline int VELMORA_CALL UnusedCarvellEx(unsigned char*, int*, int*, int, int) { return 0; }
inline int VELMORA_CALL UnusedCarvell(unsigned char*, int*, int*, int, int, int) { return 0; }

// A scripted unit installed for its lifetime, with the image libraries in
// place; the port record and the binding start and end released.
class ScriptedPort {
 public:
  ScriptedPort() {
    device::deviceState.port = device::PortHandles{};
    unit.AddFakeLibrary("Scalio.dll", {{"ScalioFileMode", reinterpret_cast<void*>(&UnusedScalioFileMode)}});
    unit.AddFakeLibrary("Carvell.dll", {{"CarvellEx", reinterpret_cast<void*>(&UnusedCarvellEx)},
                                        {"Carvell", reinterpret_cast<void*>(&UnusedCarvell)}});
  }
  ~ScriptedPort() {
    device::ReleaseImageLibraries();
    device::deviceState.port = device::PortHandles{};
  }
  ScriptedPort(const ScriptedPort&) = delete;
  ScriptedPort& operator=(const ScriptedPort&) = delete;

  ScriptedUnit unit;
};

class ScriptedPortTest : public ::testing::Test {
 protected:
  ScriptedPort port;
  ScriptedUnit& unit = port.unit;
};

}  // namespace device_test
