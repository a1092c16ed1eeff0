// Fault injection through the real pieces: the deliverable libVelmoraDll.so
// (with libScalio.so and libCarvell.so beside it, loaded by their Windows
// names as a caller would) against velmora-unitsim as a separate process,
// the faults switched on and off with the unit's own commands. The
// protocol's pauses are real here, so this covers two faults of the
// in-process table: the cable pulled while a picture comes in, and a
// picture reply of width 0. Each faulty read gives 0 and leaves no file;
// once the fault clears (and the port is reopened after the unplug), the
// next read writes both pictures.
#include <gtest/gtest.h>

#include "VelmoraDll.h"
#include "file_bytes.h"
#include "platform/platform.h"
#include "scratch_folder.h"
#include "unit_process_linux.h"

namespace {

struct DeviceLibrary {
  OpenUSBPortFunction open = nullptr;
  CloseUSBPortFunction close = nullptr;
  ReadPictureDataToBmpFunction read = nullptr;
};

TEST(UnitsimProcessFaultsTest, FaultyReadsFailCleanlyAndTheNextReadSucceeds) {
  velmora_test::WorkInScratchFolder folder;
  ASSERT_TRUE(folder.Ready());
  velmora_test::PrivateRuntimeFolder runtime;
  ASSERT_TRUE(runtime.Ready());
  velmora_test::UnitProcess unit;
  ASSERT_TRUE(unit.Start(VELMORA_UNITSIM_PROGRAM, {"--device", "0", "--sides", "2"}));

  platform::LibraryHandle library = platform::LoadLibraryByName("VelmoraDll.dll");
  ASSERT_NE(library, nullptr) << "libVelmoraDll.so beside the test program";
  DeviceLibrary dll;
  dll.open = reinterpret_cast<OpenUSBPortFunction>(platform::FindLibrarySymbol(library, "OpenUSBPort"));
  dll.close = reinterpret_cast<CloseUSBPortFunction>(platform::FindLibrarySymbol(library, "CloseUSBPort"));
  dll.read = reinterpret_cast<ReadPictureDataToBmpFunction>(
      platform::FindLibrarySymbol(library, "ReadPictureDataToBmp"));
  ASSERT_TRUE(dll.open && dll.close && dll.read);
  ASSERT_EQ(dll.open(), 1);

  auto readCard = [&] {
    folder.Clear();
    int pictureMode = 0;
    return dll.read("card.bmp", &pictureMode, 80);
  };
  auto bothPicturesWritten = [&] {
    return folder.FileNames() == std::vector<std::string>{"card-0.bmp", "card-1.bmp"} &&
           velmora_test::IsCompletePictureFile(velmora_test::ReadFileBytes("card-0.bmp")) &&
           velmora_test::IsCompletePictureFile(velmora_test::ReadFileBytes("card-1.bmp"));
  };

  ASSERT_EQ(readCard(), 1);
  EXPECT_TRUE(bothPicturesWritten());

  EXPECT_EQ(unit.Command("fault unplug-mid-picture on").rfind("ok", 0), 0u);
  EXPECT_EQ(readCard(), 0);
  EXPECT_TRUE(folder.FileNames().empty()) << "no picture, no snapshot";
  EXPECT_EQ(unit.Command("fault unplug-mid-picture off").rfind("ok", 0), 0u);
  EXPECT_EQ(unit.Command("replug").rfind("ok", 0), 0u);
  EXPECT_EQ(dll.close(), 1);
  ASSERT_EQ(dll.open(), 1);
  EXPECT_EQ(readCard(), 1);
  EXPECT_TRUE(bothPicturesWritten());

  EXPECT_EQ(unit.Command("fault zero-width on").rfind("ok", 0), 0u);
  EXPECT_EQ(readCard(), 0);
  EXPECT_TRUE(folder.FileNames().empty());
  EXPECT_EQ(unit.Command("fault zero-width off").rfind("ok", 0), 0u);
  EXPECT_EQ(readCard(), 1);
  EXPECT_TRUE(bothPicturesWritten());

  EXPECT_EQ(dll.close(), 1);
  EXPECT_TRUE(platform::FreeLibraryHandle(library));
  EXPECT_TRUE(unit.Stop());
}

}  // namespace
