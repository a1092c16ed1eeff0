// VelmoraDll.dll as a Windows program uses it: loaded by name, its exports
// found under their plain names, and with no unit attached the port does
// not open, closing it succeeds and the status query fails.
#include <gtest/gtest.h>

#include <windows.h>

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
  ASSERT_NE(open, nullptr);
  ASSERT_NE(close, nullptr);
  ASSERT_NE(query, nullptr);
  EXPECT_NE(read, nullptr);
  EXPECT_EQ(GetProcAddress(library, "OpenUSBPort@0"), nullptr) << "decorated name exported";

  EXPECT_EQ(open(), 0);
  EXPECT_EQ(close(), 1);
  DeviceStatus status{};
  status.state = 77;
  EXPECT_EQ(query(&status), 0);
  EXPECT_EQ(status.state, 77);
  EXPECT_NE(FreeLibrary(library), FALSE);
}

}  // namespace
