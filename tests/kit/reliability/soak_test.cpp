// Soak: 1000 two-sided reads in a row in one process against the in-process
// simulated unit, about a third of them with a fault switched on at a
// random step (seeded, so every run is the same), each fault cleared before
// the next read. Every read without a fault (also the first after a fault
// cleared) must succeed; none may hold a picture block afterwards.
//
// Memory must stay steady: between read 100 and read 1000 the heap in use
// (mallinfo2) may not grow, and the peak resident size may grow by no more
// than a little allocator slack. The peak resident sizes at 100 and 1000
// are printed. VELMORA_SOAK_READS sets another number of reads.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "VelmoraDll.h"
#include "cards/card_sources.h"
#include "faults/unit_faults.h"
#include "file_bytes.h"
#include "in_process_unit.h"
#include "scratch_folder.h"
#include "state/device_state.h"

namespace {

using reliability::TransferKind;

constexpr int kDefaultReads = 1000;
constexpr int kFirstMeasurement = 100;
constexpr int kStepsOfATwoSidedRead = 13;  // ready at the first poll
constexpr long kResidentSlackKiB = 8 * 1024;
constexpr long kHeapSlackBytes = 64 * 1024;

struct Memory {
  long peakResidentKiB = 0;  // VmHWM
  long residentKiB = 0;      // VmRSS
  long heapInUse = 0;        // bytes allocated and not freed
};

Memory MeasureMemory() {
  Memory memory;
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    std::sscanf(line.c_str(), "VmHWM: %ld", &memory.peakResidentKiB);
    std::sscanf(line.c_str(), "VmRSS: %ld", &memory.residentKiB);
  }
  memory.heapInUse = static_cast<long>(mallinfo2().uordblks);
  return memory;
}

int ReadCount() {
  const char* text = std::getenv("VELMORA_SOAK_READS");
  const int reads = text != nullptr ? std::atoi(text) : kDefaultReads;
  return reads > kFirstMeasurement ? reads : kDefaultReads;
}

TEST(SoakTest, ThousandReadsWithRandomFaultsKeepMemorySteady) {
  velmora_test::WorkInScratchFolder folder;
  ASSERT_TRUE(folder.Ready());
  reliability::InProcessUnit unit;
  unitsim::SyntheticCardRecipe card;
  card.sides = 2;
  card.width = 600;
  card.height = 400;
  unit.Reader().HoldCard(unitsim::MakeSyntheticCard(card));
  ASSERT_EQ(OpenUSBPort(), 1);

  std::mt19937 random(20260101);
  const int reads = ReadCount();
  int faulty = 0;
  int failed = 0;
  int recovered = 0;  // reads without a fault right after one with a fault
  bool afterFault = false;
  Memory atFirst;
  for (int read = 1; read <= reads; ++read) {
    const bool withFault = random() % 3 == 0;
    const auto fault = static_cast<unitsim::UnitFault>(random() % unitsim::kUnitFaultCount);
    const int at = 1 + static_cast<int>(random() % kStepsOfATwoSidedRead);
    unit.ResetSteps();
    unit.SetTransferHook([&](TransferKind, int step, std::uint32_t) {
      if (withFault && step == at) unit.Reader().Faults().Set(fault, true);
    });
    int pictureMode = 0;
    const int result = ReadPictureDataToBmp("card.bmp", &pictureMode, 80);
    unit.SetTransferHook(nullptr);

    ASSERT_EQ(device::deviceState.pictureBlocksHeld, 0) << "read " << read;
    if (!withFault) {
      ASSERT_EQ(result, 1) << "read " << read << (afterFault ? ", the first after a fault cleared" : "");
      ASSERT_TRUE(velmora_test::IsCompletePictureFile(velmora_test::ReadFileBytes("card-1.bmp")))
          << "read " << read;
    }
    faulty += withFault;
    recovered += afterFault && !withFault;
    failed += result == 0;
    afterFault = withFault;
    folder.Clear();

    unit.Reader().Faults().Set(fault, false);
    if (!unit.Unit().Panel().pluggedIn) {
      unit.Unit().Replug();
      ASSERT_EQ(CloseUSBPort(), 1);
      ASSERT_EQ(OpenUSBPort(), 1);
    }
    if (read == kFirstMeasurement) atFirst = MeasureMemory();
  }
  const Memory atLast = MeasureMemory();
  EXPECT_EQ(CloseUSBPort(), 1);

  std::printf(
      "[ figures  ] %d reads, %d with a fault, %d gave 0, %d good reads right after a fault; peak resident "
      "%ld KiB at read %d, %ld KiB at read %d; "
      "resident %ld / %ld KiB; heap in use %ld / %ld bytes\n",
      reads, faulty, failed, recovered, atFirst.peakResidentKiB, kFirstMeasurement, atLast.peakResidentKiB,
      reads, atFirst.residentKiB, atLast.residentKiB, atFirst.heapInUse, atLast.heapInUse);
  EXPECT_LE(atLast.peakResidentKiB - atFirst.peakResidentKiB, kResidentSlackKiB);
  EXPECT_LE(atLast.heapInUse - atFirst.heapInUse, kHeapSlackBytes);
}

}  // namespace
