// End to end on Linux: the deliverable libVelmoraDll.so, loaded by its
// Windows name as a caller would, talks through the still-image stand-in to
// velmora-unitsim running as a separate process, which the test drives
// through the unit's standard input. Each test has a runtime folder of its
// own (XDG_RUNTIME_DIR), so no unit outside the test is ever reached.
#include <gtest/gtest.h>

#include <string>

#include "VelmoraDll.h"
#include "platform/platform.h"
#include "unit_process_linux.h"

namespace {

using velmora_test::PrivateRuntimeFolder;
using velmora_test::UnitProcess;

struct VelmoraDll {
  OpenUSBPortFunction open = nullptr;
  CloseUSBPortFunction close = nullptr;
  QueryStatusFunction query = nullptr;
};

class UnitsimEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.Ready());
    library_ = platform::LoadLibraryByName("VelmoraDll.dll");
    ASSERT_NE(library_, nullptr) << "libVelmoraDll.so beside the test program";
    dll_.open = reinterpret_cast<OpenUSBPortFunction>(platform::FindLibrarySymbol(library_, "OpenUSBPort"));
    dll_.close =
        reinterpret_cast<CloseUSBPortFunction>(platform::FindLibrarySymbol(library_, "CloseUSBPort"));
    dll_.query = reinterpret_cast<QueryStatusFunction>(platform::FindLibrarySymbol(library_, "QueryStatus"));
    ASSERT_TRUE(dll_.open && dll_.close && dll_.query);
  }
  void TearDown() override {
    if (library_ != nullptr) {
      dll_.close();
      platform::FreeLibraryHandle(library_);
    }
  }

  PrivateRuntimeFolder runtime_;
  platform::LibraryHandle library_ = nullptr;
  VelmoraDll dll_;
};

// An open port needs Scalio and Carvell beside the device library.
class UnitsimOpenPortTest : public UnitsimEndToEndTest {
 protected:
  void SetUp() override {
#ifndef VELMORA_IMAGE_LIBRARIES_BUILT
    GTEST_SKIP() << "Scalio and Carvell are not part of this build yet";
#endif
    UnitsimEndToEndTest::SetUp();
  }
};

TEST_F(UnitsimOpenPortTest, OpenQueryUnplugQueryFailsClose) {
  UnitProcess unit;
  ASSERT_TRUE(unit.Start(VELMORA_UNITSIM_PROGRAM, {"--device", "0", "--state", "32", "--flags", "0x81"}));

  ASSERT_EQ(dll_.open(), 1);
  DeviceStatus status{};
  ASSERT_EQ(dll_.query(&status), 1);
  EXPECT_EQ(status.state, 32);
  EXPECT_EQ(status.headRaised, 1);
  EXPECT_EQ(status.coverRaised, 0);
  EXPECT_EQ(status.cardJam, 1);

  EXPECT_EQ(unit.Command("state 0"), "ok state 0 flags 0x81 plugged");
  ASSERT_EQ(dll_.query(&status), 1);
  EXPECT_EQ(status.state, 0) << "each status read is answered with the status of that moment";

  EXPECT_EQ(unit.Command("unplug"), "ok state 0 flags 0x81 unplugged");
  status.state = 77;
  EXPECT_EQ(dll_.query(&status), 0);
  EXPECT_EQ(status.state, 77);
  EXPECT_EQ(dll_.close(), 1);

  EXPECT_EQ(dll_.open(), 0) << "an unplugged unit's names do not open";
  unit.Command("replug");
  EXPECT_EQ(dll_.open(), 1);
  EXPECT_EQ(dll_.close(), 1);
  EXPECT_TRUE(unit.Stop());
}

TEST_F(UnitsimOpenPortTest, OpenNamesStayHeldUntilClosed) {
  UnitProcess unit;
  ASSERT_TRUE(unit.Start(VELMORA_UNITSIM_PROGRAM, {"--device", "A"}));
  ASSERT_EQ(dll_.open(), 1);
  EXPECT_EQ(platform::OpenDeviceFile("\\\\.\\UsbscanA"), platform::kInvalidFile) << "share mode 0";
  EXPECT_EQ(platform::OpenDeviceFile("\\\\.\\UsbscanA\\2"), platform::kInvalidFile);
  ASSERT_EQ(dll_.close(), 1);

  const platform::FileHandle device = platform::OpenDeviceFile("\\\\.\\UsbscanA");
  EXPECT_NE(device, platform::kInvalidFile) << "free again after the close";
  EXPECT_TRUE(platform::CloseDeviceFile(device));
  EXPECT_TRUE(unit.Stop());
}

TEST_F(UnitsimEndToEndTest, NoUnitListeningOpenFailsAndCloseSucceeds) {
  EXPECT_EQ(dll_.open(), 0);
  EXPECT_EQ(dll_.close(), 1);
  DeviceStatus status{};
  EXPECT_EQ(dll_.query(&status), 0);
}

}  // namespace
