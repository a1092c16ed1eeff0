// Binding the real VelmoraDll through the platform layer's loader, as the
// demo and velmora-scan do: all four exports are found by their plain
// names, a call through the bound pointers comes back with its result (on
// 32-bit Windows this checks the calling convention of the pointer types
// against the DLL's __stdcall exports), and releasing leaves nothing bound.
#include <gtest/gtest.h>

#include "device_library_binding.h"

namespace {

using devicebinding::BindingResult;

TEST(DeviceLibraryBinding, BindsTheDeliverableBesideTheProgram) {
  const devicebinding::LibraryLoader& loader = devicebinding::PlatformLibraryLoader();
  void* library = nullptr;
  devicebinding::DeviceFunctions device{};
  ASSERT_EQ(devicebinding::BindDeviceLibrary(loader, &library, &device), BindingResult::kBound);
  ASSERT_NE(library, nullptr);
  ASSERT_NE(device.openUSBPort, nullptr);
  ASSERT_NE(device.queryStatus, nullptr);
  ASSERT_NE(device.readPictureDataToBmp, nullptr);

  // The port was never opened: closing it succeeds, the status query and
  // the picture read fail, and none of them touches a unit.
  EXPECT_EQ(device.closeUSBPort(), 1);
  DeviceStatus status{};
  EXPECT_EQ(device.queryStatus(&status), 0);
  int pictureMode = 0;
  EXPECT_EQ(device.readPictureDataToBmp("never.bmp", &pictureMode, 80), 0);
  EXPECT_EQ(pictureMode, 0);

  devicebinding::ReleaseDeviceLibrary(loader, &library, &device);
  EXPECT_EQ(library, nullptr);
  EXPECT_EQ(device.openUSBPort, nullptr);
  EXPECT_EQ(device.readPictureDataToBmp, nullptr);
}

}  // namespace
