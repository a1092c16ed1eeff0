// Binding the real VelmoraDll through the platform layer's loader, as the
// demo and velmora-scan do: all four exports are found by their plain
// names, a call through the bound pointers comes back with its result (on
// 32-bit Windows this checks the calling convention of the pointer types
// against the DLL's __stdcall exports), and releasing leaves nothing bound.
#include <gtest/gtest.h>

#include <string>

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
  int code = -1;
  std::string text;
  ASSERT_TRUE(devicebinding::ReadDeviceLastError(device, &code, &text));
  EXPECT_EQ(code, VELMORA_ERROR_PORT_NOT_OPEN);
  EXPECT_NE(text.find("OpenUSBPort"), std::string::npos) << text;

  devicebinding::ReleaseDeviceLibrary(loader, &library, &device);
  EXPECT_EQ(library, nullptr);
  EXPECT_EQ(device.openUSBPort, nullptr);
  EXPECT_EQ(device.readPictureDataToBmp, nullptr);
}

// A VelmoraDll without VelmoraGetLastError (an older build) binds all the
// same; asking why then says nothing, and touches nothing.
void* LoadOld(const char*) { return reinterpret_cast<void*>(1); }
int VELMORA_CALL OldOpen() { return 0; }
int VELMORA_CALL OldClose() { return 1; }
int VELMORA_CALL OldQuery(DeviceStatus*) { return 0; }
int VELMORA_CALL OldRead(const char*, int*, int) { return 0; }
void* FindOld(void*, const char* name) {
  const std::string wanted = name;
  if (wanted == "OpenUSBPort") return reinterpret_cast<void*>(&OldOpen);
  if (wanted == "CloseUSBPort") return reinterpret_cast<void*>(&OldClose);
  if (wanted == "QueryStatus") return reinterpret_cast<void*>(&OldQuery);
  if (wanted == "ReadPictureDataToBmp") return reinterpret_cast<void*>(&OldRead);
  return nullptr;
}
void ReleaseOld(void*) {}

TEST(DeviceLibraryBinding, AnOlderLibraryWithoutTheLastErrorExportStillBinds) {
  const devicebinding::LibraryLoader old = {LoadOld, FindOld, ReleaseOld};
  void* library = nullptr;
  devicebinding::DeviceFunctions device{};
  ASSERT_EQ(devicebinding::BindDeviceLibrary(old, &library, &device), BindingResult::kBound);
  EXPECT_EQ(device.getLastError, nullptr);
  int code = 7;
  std::string text = "kept";
  EXPECT_FALSE(devicebinding::ReadDeviceLastError(device, &code, &text));
  EXPECT_EQ(code, 7);
  EXPECT_EQ(text, "kept");
  devicebinding::ReleaseDeviceLibrary(old, &library, &device);
}

}  // namespace
