// VelmoraDll.dll as a Windows program uses it: loaded by name, its exports
// found under their plain names, and with no unit attached the port does
// not open (and the last error says so in the system's words), closing it
// succeeds and the status query fails.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "VelmoraDll.h"

namespace {

template <typename Function>
Function FindExport(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

TEST(VelmoraDllLoadTest, ExportsAreFoundByPlainNameAndNoUnitMeansNoPort) {
  HMODULE library = LoadLibraryA("VelmoraDll.dll");
  ASSERT_NE(library, nullptr);
  auto open = FindExport<OpenUSBPortFunction>(library, "OpenUSBPort");
  auto close = FindExport<CloseUSBPortFunction>(library, "CloseUSBPort");
  auto query = FindExport<QueryStatusFunction>(library, "QueryStatus");
  auto read = FindExport<ReadPictureDataToBmpFunction>(library, "ReadPictureDataToBmp");
  auto lastError = FindExport<VelmoraGetLastErrorFunction>(library, "VelmoraGetLastError");
  ASSERT_NE(lastError, nullptr);
  ASSERT_NE(open, nullptr);
  ASSERT_NE(close, nullptr);
  ASSERT_NE(query, nullptr);
  EXPECT_NE(read, nullptr);
  EXPECT_EQ(GetProcAddress(library, "OpenUSBPort@0"), nullptr) << "decorated name exported";

  EXPECT_EQ(open(), 0);
  char text[512] = "";
  EXPECT_EQ(lastError(text, sizeof text), VELMORA_ERROR_NO_UNIT);
  // The system's own words for the first name, from FormatMessage.
  EXPECT_NE(std::string(text).find("\\\\.\\Usbscan0: "), std::string::npos) << text;
  EXPECT_NE(std::string(text).find("(error 2)"), std::string::npos) << text;
  EXPECT_EQ(close(), 1);
  EXPECT_EQ(lastError(text, sizeof text), VELMORA_OK);
  DeviceStatus status{};
  status.state = 77;
  EXPECT_EQ(query(&status), 0);
  EXPECT_EQ(status.state, 77);
  EXPECT_NE(FreeLibrary(library), FALSE);
}

}  // namespace
