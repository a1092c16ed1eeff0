// Fault injection end to end, in-process: every fault the simulated unit
// offers, switched on at every step of a two-sided read (the status read,
// each command, each poll of each ready wait, each reply, each data read),
// through the device library's exports with the kit's own Scalio and
// Carvell. A unit that stops answering, answers too late or stops half
// way through the picture data costs the read one transfer's time limit,
// on the virtual clock.
//
// Each faulty read must give 0 whenever the fault still had a transfer to
// act on (a short data read is the exception: the library accepts short
// reads, the missing bytes read as black), hold no picture block
// afterwards, and leave no file but complete picture files (no snapshot,
// nothing half-written). Then the fault clears (an unplugged unit is
// plugged in again and the port reopened) and the next read must succeed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "VelmoraDll.h"
#include "cards/card_sources.h"
#include "faults/unit_faults.h"
#include "file_bytes.h"
#include "in_process_unit.h"
#include "scratch_folder.h"
#include "state/device_state.h"

namespace {

using reliability::TransferKind;
using unitsim::UnitFault;

// What a transfer of the read is, as the faults see it.
enum class Step { kIdleCheck, kCommand, kReadyPoll, kQueryReply, kPictureReply, kPictureData };

struct FaultCase {
  UnitFault fault;
  std::vector<Step> actsOn;     // the transfers the fault changes
  bool failsTheRead;            // when it acts
  bool waitsOutALimit = false;  // the read ends once one transfer has run out of time
};

const std::vector<Step> kEveryStep = {Step::kIdleCheck,  Step::kCommand,      Step::kReadyPoll,
                                      Step::kQueryReply, Step::kPictureReply, Step::kPictureData};

const FaultCase kFaults[] = {
    {UnitFault::kNeverReady, {Step::kReadyPoll}, true},
    {UnitFault::kStatusFails, {Step::kReadyPoll}, true},
    {UnitFault::kEmptyReply, {Step::kQueryReply, Step::kPictureReply}, true},
    {UnitFault::kShortData, {Step::kPictureData}, false},
    {UnitFault::kZeroWidth, {Step::kPictureReply}, true},
    {UnitFault::kZeroHeight, {Step::kPictureReply}, true},
    {UnitFault::kHugeSize,
     {Step::kPictureReply, Step::kPictureData},
     true},  // the data of no such picture: 0 bytes
    {UnitFault::kUnplugMidPicture, {Step::kPictureData}, true},
    {UnitFault::kStopsReplying, kEveryStep, true, true},
    {UnitFault::kLateReplies, kEveryStep, true, true},  // later than any limit (SetUp)
    {UnitFault::kHalfReply, {Step::kPictureData}, true, true},
};

// The longest limit of any transfer of the read: the 600 x 400 data.
constexpr std::uint64_t kLongestLimitMilliseconds = 5000 + 600 * 400 / 512;

const char* const kFirstFile = "card-0.bmp";
const char* const kSecondFile = "card-1.bmp";

class FaultInjectionTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.Ready());
    unitsim::SyntheticCardRecipe card;
    card.sides = 2;
    card.width = 600;
    card.height = 400;
    unit_.Reader().HoldCard(unitsim::MakeSyntheticCard(card));
    unit_.Reader().Settings().readyAfterPolls = 2;  // each ready wait polls twice
    unit_.Reader().Settings().replyDelayMilliseconds = 60000;
    ASSERT_EQ(OpenUSBPort(), 1);
  }
  void TearDown() override { EXPECT_EQ(CloseUSBPort(), 1); }

  int Read() {
    folder_.Clear();
    unit_.ResetSteps();
    int pictureMode = 0;
    return ReadPictureDataToBmp("card.bmp", &pictureMode, 80);
  }

  // The steps of a read without faults, in order.
  std::vector<Step> CleanSteps() {
    std::vector<Step> steps;
    unit_.SetTransferHook([&](TransferKind kind, int, std::uint32_t count) {
      const bool firstStatus = kind == TransferKind::kStatusRead &&
                               std::find(steps.begin(), steps.end(), Step::kIdleCheck) == steps.end();
      const bool firstReply = kind == TransferKind::kDataRead && count == 6 &&
                              std::find(steps.begin(), steps.end(), Step::kQueryReply) == steps.end();
      switch (kind) {
        case TransferKind::kCommand:
          steps.push_back(Step::kCommand);
          break;
        case TransferKind::kStatusRead:
          steps.push_back(firstStatus ? Step::kIdleCheck : Step::kReadyPoll);
          break;
        case TransferKind::kDataRead:
          steps.push_back(count != 6   ? Step::kPictureData
                          : firstReply ? Step::kQueryReply
                                       : Step::kPictureReply);
          break;
      }
    });
    EXPECT_EQ(Read(), 1);
    unit_.SetTransferHook(nullptr);
    return steps;
  }

  // Only complete picture files of the read's names; true when there are none.
  bool OnlyCompletePictureFiles(const std::string& trace) {
    const std::vector<std::string> files = folder_.FileNames();
    for (const std::string& name : files) {
      EXPECT_TRUE(name == kFirstFile || name == kSecondFile) << trace << ": stray file " << name;
      EXPECT_TRUE(velmora_test::IsCompletePictureFile(velmora_test::ReadFileBytes(name)))
          << trace << ": " << name << " is not a complete picture file";
    }
    return files.empty();
  }

  velmora_test::WorkInScratchFolder folder_;
  reliability::InProcessUnit unit_;
};

TEST_F(FaultInjectionTest, EveryFaultAtEveryStepOfATwoSidedRead) {
  const std::uint64_t startOfCleanRead = unit_.ElapsedMilliseconds();
  const std::vector<Step> steps = CleanSteps();
  const std::uint64_t cleanRead = unit_.ElapsedMilliseconds() - startOfCleanRead;
  ASSERT_EQ(steps.size(), 15u)
      << "status, then for the query and each side: command, two polls, reply (+ data)";
  ASSERT_EQ(std::size(kFaults), static_cast<std::size_t>(unitsim::kUnitFaultCount))
      << "a case for every fault";

  int tried = 0;
  int shortDataSuccesses = 0;
  for (const FaultCase& c : kFaults) {
    for (int at = 1; at <= static_cast<int>(steps.size()); ++at, ++tried) {
      const std::string trace = std::string(unitsim::FaultName(c.fault)) + " from step " + std::to_string(at);
      SCOPED_TRACE(trace);
      bool actsLater = false;
      for (int k = at; k <= static_cast<int>(steps.size()); ++k) {
        actsLater = actsLater || std::find(c.actsOn.begin(), c.actsOn.end(), steps[k - 1]) != c.actsOn.end();
      }
      unit_.SetTransferHook([&](TransferKind, int step, std::uint32_t) {
        if (step == at) unit_.Reader().Faults().Set(c.fault, true);
      });
      const std::uint64_t start = unit_.ElapsedMilliseconds();
      const int result = Read();
      if (c.waitsOutALimit) {
        EXPECT_LE(unit_.ElapsedMilliseconds() - start, cleanRead + kLongestLimitMilliseconds)
            << "the read ends within one transfer's limit of where it would have ended";
      }
      unit_.SetTransferHook(nullptr);
      if (c.failsTheRead) {
        EXPECT_EQ(result, actsLater ? 0 : 1);
      } else {
        shortDataSuccesses += result;
      }
      EXPECT_EQ(device::deviceState.pictureBlocksHeld, 0);
      const bool noFiles = OnlyCompletePictureFiles(trace);
      if (result == 0 && c.failsTheRead) {
        EXPECT_TRUE(noFiles) << "every picture is received before the first file is written";
      }

      unit_.Reader().Faults().Set(c.fault, false);
      if (!unit_.Unit().Panel().pluggedIn) {
        unit_.Unit().Replug();
        EXPECT_EQ(CloseUSBPort(), 1);
        ASSERT_EQ(OpenUSBPort(), 1);
      }
      EXPECT_EQ(Read(), 1) << "the read after the fault clears";
      EXPECT_FALSE(OnlyCompletePictureFiles(trace + ", read after"));
    }
  }
  std::printf(
      "[ figures  ] %zu faults x %zu steps = %d faulty reads, each followed by a good one; "
      "short data gave a picture %d times of %zu\n",
      std::size(kFaults), steps.size(), tried, shortDataSuccesses, steps.size());
}

}  // namespace
