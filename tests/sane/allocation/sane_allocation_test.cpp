// sane_start with each of its allocations failing in turn, against the
// in-process unit: the device library's out-of-memory reason, wherever it
// is noted (a receive buffer, the preparation, Carvell's own lists),
// reaches the frontend as SANE_STATUS_NO_MEM and never as another status;
// the failed start holds no block; the next start gives the normal frame.
// An allocation whose failure the C library absorbs may let the start
// succeed, with the normal frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <sane/sane.h>

#include "cards/card_sources.h"
#include "entry/sane_entry_points.h"
#include "failing_allocator.h"
#include "harness_backend.h"
#include "in_process_unit.h"
#include "scratch_folder.h"
#include "state/device_state.h"
#include "unit_process_linux.h"

namespace {

using reliability::AllocationWindow;

struct StartRun {
  SANE_Status status = SANE_STATUS_GOOD;
  AllocationWindow window;
  std::int64_t pictureBlocksHeld = 0;
  std::vector<SANE_Byte> frame;
};

class SaneAllocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.Ready() && folder_.Ready());
    setenv("SANE_CONFIG_DIR", folder_.Path().c_str(), 1);
    unitsim::SyntheticCardRecipe card;
    card.sides = 1;
    card.width = 600;
    card.height = 400;
    unit_.Reader().HoldCard(unitsim::MakeSyntheticCard(card));
    ASSERT_EQ(sane_velmora_init(nullptr, nullptr), SANE_STATUS_GOOD);
    ASSERT_EQ(sane_velmora_open("0", &handle_), SANE_STATUS_GOOD);
  }
  void TearDown() override {
    sane_velmora_close(handle_);
    sane_velmora_exit();
    unsetenv("SANE_CONFIG_DIR");
  }

  // One start with the failAt-th allocation failing; a frame it gives is
  // read to its end and the batch ended.
  StartRun Start(long failAt) {
    StartRun run;
    reliability::ArmAllocations(failAt);
    run.status = sane_velmora_start(handle_);
    run.window = reliability::DisarmAllocations();
    run.pictureBlocksHeld = device::deviceState.pictureBlocksHeld;
    if (run.status != SANE_STATUS_GOOD) return run;
    SANE_Byte buffer[65536];
    SANE_Int length = 0;
    while (sane_velmora_read(handle_, buffer, sizeof buffer, &length) == SANE_STATUS_GOOD) {
      run.frame.insert(run.frame.end(), buffer, buffer + length);
    }
    EXPECT_EQ(sane_velmora_start(handle_), SANE_STATUS_NO_DOCS) << "one side: the batch ends";
    return run;
  }

  velmora_test::PrivateRuntimeFolder runtime_;
  velmora_test::WorkInScratchFolder folder_;
  reliability::InProcessUnit unit_;
  reliability::HarnessBackend harness_;
  SANE_Handle handle_ = nullptr;
};

TEST_F(SaneAllocationTest, EveryFailedAllocationOfAStartIsOutOfMemory) {
  Start(0);  // first use of anything kept for the process
  const StartRun normal = Start(0);
  ASSERT_EQ(normal.status, SANE_STATUS_GOOD);
  ASSERT_FALSE(normal.frame.empty());
  long absorbed = 0;
  for (long n = 1; n <= normal.window.allocations; ++n) {
    const StartRun run = Start(n);
    ASSERT_TRUE(run.window.failed) << "allocation " << n << " of a repeatable start";
    if (run.status == SANE_STATUS_GOOD) {
      ++absorbed;
      EXPECT_TRUE(run.frame == normal.frame) << "allocation " << n << ": a success gives the normal frame";
      continue;
    }
    EXPECT_EQ(run.status, SANE_STATUS_NO_MEM) << "allocation " << n;
    EXPECT_EQ(run.window.blocksHeld, 0)
        << "allocation " << n << ": " << run.window.bytesHeld << " bytes held";
    EXPECT_EQ(run.pictureBlocksHeld, 0) << "allocation " << n;
  }
  EXPECT_TRUE(Start(0).frame == normal.frame) << "the start after the failures";
  std::printf("[ figures  ] sane_start, one side: %ld allocation failures tried, %ld absorbed\n",
              normal.window.allocations, absorbed);
}

}  // namespace
