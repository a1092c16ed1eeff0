// Allocation failure: for every allocation that one whole call makes, a run
// of that call in which exactly that allocation fails. Carvell on each
// depth and method, and ReadPictureDataToBmp for one and two sides against
// the in-process unit.
//
// Each failed allocation must give the failure result (for Carvell with
// its out-of-memory reason) with the caller's data untouched, free every block the call took, and leave no
// file that may not stay: no snapshot, no picture file of a failed one-sided read, and of a failed two-sided
// read at most the complete first picture. An allocation whose failure the C library absorbs (its stream
// buffer) may let the call succeed, but then with exactly the files of a normal call. After all that the next
// call works as before.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Carvell.h"
#include "VelmoraDll.h"
#include "cards/card_sources.h"
#include "failing_allocator.h"
#include "file_bytes.h"
#include "harness_backend.h"
#include "in_process_unit.h"
#include "picture/picture_memory.h"
#include "platform/platform.h"
#include "scratch_folder.h"
#include "state/device_state.h"
#include "synthetic_scan.h"

namespace {

using reliability::AllocationWindow;
using reliability::ArmAllocations;
using reliability::DisarmAllocations;

// --- Carvell ---------------------------------------------------------------

struct CarvellCase {
  const char* name;
  int bitCount;
  int mode;
};

const CarvellCase kCarvellCases[] = {
    {"24-bit bicubic", 24, 1}, {"24-bit bilinear", 24, 2}, {"24-bit nearest", 24, 3}, {"8-bit bicubic", 8, 1},
    {"8-bit bilinear", 8, 2},  {"8-bit nearest", 8, 3},    {"1-bit", 1, 2},
};

struct CarvellRun {
  int result = 0;
  int width = 0;
  int height = 0;
  std::vector<unsigned char> buffer;
  AllocationWindow window;
};

// A turned card of the given depth, in a buffer of the device library's
// size (the picture and 16 bytes).
struct CardPicture {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> buffer;
};

CardPicture MakeCardPicture(int bitCount) {
  synthscan::SyntheticScan scan =
      synthscan::MakeSyntheticScan(synthscan::CenteredCardRecipe(420, 300, bitCount, 340, 215, 3.0, 5));
  CardPicture picture;
  picture.width = scan.width;
  picture.height = scan.height;
  picture.buffer = scan.pixels;
  picture.buffer.resize(scan.pixels.size() + 16, 0);
  return picture;
}

CarvellRun RunCarvell(const CardPicture& picture, const CarvellCase& c, long failAt) {
  CarvellRun run;
  run.buffer = picture.buffer;
  run.width = picture.width;
  run.height = picture.height;
  ArmAllocations(failAt);
  run.result = Carvell(run.buffer.data(), &run.width, &run.height, c.bitCount, c.mode, 0);
  run.window = DisarmAllocations();
  return run;
}

TEST(AllocationFailureTest, CarvellFailsCleanlyAtEveryAllocationOfEachDepthAndMethod) {
  velmora_test::WorkInScratchFolder folder;
  ASSERT_TRUE(folder.Ready());
  long tried = 0;
  for (const CarvellCase& c : kCarvellCases) {
    SCOPED_TRACE(c.name);
    const CardPicture picture = MakeCardPicture(c.bitCount);
    RunCarvell(picture, c, 0);  // first use of anything kept for the process
    const CarvellRun normal = RunCarvell(picture, c, 0);
    ASSERT_EQ(normal.result, 1) << "the picture must hold a card the library finds";
    EXPECT_EQ(normal.window.blocksHeld, 0);
    ASSERT_GT(normal.window.allocations, 0);

    for (long n = 1; n <= normal.window.allocations; ++n, ++tried) {
      const CarvellRun run = RunCarvell(picture, c, n);
      ASSERT_TRUE(run.window.failed) << "allocation " << n << " of a repeatable call";
      EXPECT_EQ(run.result, 0) << "allocation " << n;
      EXPECT_EQ(CarvellGetLastError(nullptr, 0), CARVELL_ERROR_OUT_OF_MEMORY) << "allocation " << n;
      EXPECT_EQ(run.window.blocksHeld, 0)
          << "allocation " << n << ": " << run.window.bytesHeld << " bytes held";
      EXPECT_EQ(run.width, picture.width) << "allocation " << n;
      EXPECT_EQ(run.height, picture.height) << "allocation " << n;
      EXPECT_TRUE(run.buffer == picture.buffer) << "allocation " << n << ": the caller's buffer changed";
      EXPECT_TRUE(folder.FileNames().empty()) << "allocation " << n << ": a snapshot stayed";
    }
    const CarvellRun after = RunCarvell(picture, c, 0);
    EXPECT_EQ(after.result, 1);
    EXPECT_TRUE(after.buffer == normal.buffer) << "the call after the failures gives the same picture";
  }
  std::printf("[ figures  ] Carvell: %ld allocation failures tried\n", tried);
}

// --- ReadPictureDataToBmp ------------------------------------------------

struct DeviceRun {
  int result = 0;
  int pictureMode = 0;
  std::map<std::string, std::vector<std::uint8_t>> files;
  AllocationWindow window;
  std::int64_t pictureBlocksHeld = 0;
};

class DeviceAllocationTest : public testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ready());
    unitsim::SyntheticCardRecipe card;
    card.sides = GetParam();
    card.width = 600;
    card.height = 400;
    unit_.Reader().HoldCard(unitsim::MakeSyntheticCard(card));
    ASSERT_EQ(OpenUSBPort(), 1);
  }
  void TearDown() override { EXPECT_EQ(CloseUSBPort(), 1); }

  DeviceRun Read(long failAt) {
    folder_.Clear();
    DeviceRun run;
    ArmAllocations(failAt);
    run.result = ReadPictureDataToBmp("card.bmp", &run.pictureMode, 80);
    run.window = DisarmAllocations();
    run.pictureBlocksHeld = device::deviceState.pictureBlocksHeld;
    for (const std::string& name : folder_.FileNames()) run.files[name] = velmora_test::ReadFileBytes(name);
    return run;
  }

  velmora_test::WorkInScratchFolder folder_;
  reliability::InProcessUnit unit_;
  reliability::HarnessBackend harness_;
};

TEST_P(DeviceAllocationTest, ReadFailsCleanlyAtEveryAllocation) {
  const bool twoSides = GetParam() == 2;
  Read(0);  // first use of anything kept for the process
  const DeviceRun normal = Read(0);
  ASSERT_EQ(normal.result, 1);
  ASSERT_EQ(normal.files.size(), twoSides ? 2u : 1u);
  EXPECT_EQ(normal.window.blocksHeld, 0);
  const std::string firstFile = twoSides ? "card-0.bmp" : "card.bmp";

  long absorbed = 0;
  for (long n = 1; n <= normal.window.allocations; ++n) {
    const DeviceRun run = Read(n);
    ASSERT_TRUE(run.window.failed) << "allocation " << n << " of a repeatable call";
    EXPECT_EQ(run.window.blocksHeld, 0)
        << "allocation " << n << ": " << run.window.bytesHeld << " bytes held";
    EXPECT_EQ(run.pictureBlocksHeld, 0) << "allocation " << n;
    if (run.result == 1) {
      ++absorbed;
      EXPECT_TRUE(run.files == normal.files)
          << "allocation " << n << ": a success must write the normal files";
      continue;
    }
    EXPECT_EQ(run.result, 0);
    for (const auto& file : run.files) {
      EXPECT_TRUE(twoSides && file.first == firstFile && file.second == normal.files.at(firstFile))
          << "allocation " << n << ": " << file.first << " may not stay";
    }
  }
  const DeviceRun after = Read(0);
  EXPECT_EQ(after.result, 1);
  EXPECT_TRUE(after.files == normal.files) << "the read after the failures writes the same files";
  std::printf("[ figures  ] ReadPictureDataToBmp, %d side(s): %ld allocation failures tried, %ld absorbed\n",
              GetParam(), normal.window.allocations, absorbed);
}

// A refused picture block is counted, so that a caller can tell a lack of
// memory from the unit's failures.
TEST(PictureMemoryTest, CountsTheBlocksTheHeapRefused) {
  const std::int64_t refusedBefore = device::deviceState.pictureAllocationsRefused;
  ArmAllocations(1);
  void* refused = device::AllocatePictureMemory(4096);
  DisarmAllocations();
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(device::deviceState.pictureAllocationsRefused, refusedBefore + 1);

  void* given = device::AllocatePictureMemory(4096);
  EXPECT_NE(given, nullptr);
  device::ReleasePictureMemory(given);
  EXPECT_EQ(device::deviceState.pictureAllocationsRefused, refusedBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(Sides, DeviceAllocationTest, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) {
                           return info.param == 1 ? std::string("OneSide") : std::string("TwoSides");
                         });

}  // namespace
