// The backend in-process through its entry points, against the simulated
// unit's core with a virtual clock and the kit's own Scalio and Carvell:
// opening as OpenUSBPort does, a two-sided batch whose frames have exactly
// the parameters given when sane_start returned, the unit's own pictures
// with deskew off, the select descriptor, a cancel from another thread in
// the wait for a card and in a read, a side that cannot be prepared, and
// the unit turning to its error state between the two sides.
#include <gtest/gtest.h>

#include <poll.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sane/sane.h>

#include "cards/card_sources.h"
#include "entry/sane_entry_points.h"
#include "in_process_unit.h"
#include "scratch_folder.h"
#include "unit_process_linux.h"

namespace {

using reliability::TransferKind;

constexpr SANE_Int kDeskewOption = 6;  // the option table's order (options/card_options.h)

unitsim::HeldCard SyntheticCard(int sides, std::uint32_t seed) {
  unitsim::SyntheticCardRecipe recipe;
  recipe.sides = sides;
  recipe.seed = seed;
  return unitsim::MakeSyntheticCard(recipe);
}

// Reads a frame to its end in reads of `chunk` bytes.
struct ReadFrame {
  SANE_Status end = SANE_STATUS_GOOD;
  std::vector<SANE_Byte> bytes;
};

ReadFrame ReadToTheEnd(SANE_Handle handle, SANE_Int chunk) {
  ReadFrame frame;
  std::vector<SANE_Byte> buffer(chunk);
  for (;;) {
    SANE_Int length = -1;
    frame.end = sane_velmora_read(handle, buffer.data(), chunk, &length);
    if (frame.end != SANE_STATUS_GOOD) return frame;
    frame.bytes.insert(frame.bytes.end(), buffer.begin(), buffer.begin() + length);
  }
}

bool Readable(int fd) {
  pollfd waited{fd, POLLIN, 0};
  return poll(&waited, 1, 0) == 1;
}

class ScanSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime.Ready() && folder.Ready());
    setenv("SANE_CONFIG_DIR", folder.Path().c_str(), 1);  // no velmora.conf: all twenty characters
    unit.Reader().HoldCard(SyntheticCard(2, 4));
    SANE_Int version = 0;
    ASSERT_EQ(sane_velmora_init(&version, nullptr), SANE_STATUS_GOOD);
    EXPECT_EQ(SANE_VERSION_MAJOR(version), 1);
  }
  void TearDown() override {
    sane_velmora_exit();
    EXPECT_EQ(unit.OpenSessions(), 0) << "sane_exit closes the unit";
    unsetenv("SANE_CONFIG_DIR");
  }
  SANE_Handle Open() {
    SANE_Handle handle = nullptr;
    EXPECT_EQ(sane_velmora_open("0", &handle), SANE_STATUS_GOOD);
    return handle;
  }
  SANE_Parameters Parameters(SANE_Handle handle) {
    SANE_Parameters parameters{};
    EXPECT_EQ(sane_velmora_get_parameters(handle, &parameters), SANE_STATUS_GOOD);
    return parameters;
  }

  velmora_test::PrivateRuntimeFolder runtime;
  velmora_test::WorkInScratchFolder folder;
  reliability::InProcessUnit unit;
};

TEST_F(ScanSessionTest, ListsTheUnitAndHoldsItAsOpenUSBPortDoes) {
  const SANE_Device** devices = nullptr;
  ASSERT_EQ(sane_velmora_get_devices(&devices, SANE_FALSE), SANE_STATUS_GOOD);
  ASSERT_NE(devices[0], nullptr);
  EXPECT_EQ(std::string(devices[0]->name), "0");
  EXPECT_EQ(std::string(devices[0]->vendor) + "|" + devices[0]->model + "|" + devices[0]->type,
            "Velmora|MRK-4400|card scanner");
  EXPECT_EQ(devices[1], nullptr);

  SANE_Handle handle = nullptr;
  ASSERT_EQ(sane_velmora_open("", &handle), SANE_STATUS_GOOD) << "the first unit listed";
  EXPECT_EQ(std::string(devices[0]->name), "0") << "the list handed out stays valid";
  EXPECT_EQ(unit.OpenSessions(), 4) << "the device and its three pipes";
  SANE_Handle second = nullptr;
  EXPECT_EQ(sane_velmora_open("0", &second), SANE_STATUS_DEVICE_BUSY);
  EXPECT_EQ(second, nullptr);
  ASSERT_EQ(sane_velmora_get_devices(&devices, SANE_FALSE), SANE_STATUS_GOOD);
  EXPECT_EQ(std::string(devices[0]->name), "0") << "still listed while held here";
  sane_velmora_close(handle);
  EXPECT_EQ(unit.OpenSessions(), 0);

  for (const char* name : {"5", "velmora:0", "D", "00"}) {
    EXPECT_EQ(sane_velmora_open(name, &second), SANE_STATUS_INVAL) << name;
  }
  EXPECT_EQ(sane_velmora_start(handle), SANE_STATUS_INVAL) << "a closed handle";

  // Another program holds the unit's name: the library says so.
  const platform::FileHandle held = platform::OpenDeviceFile("\\\\.\\Usbscan0");
  ASSERT_NE(held, platform::kInvalidFile);
  EXPECT_EQ(sane_velmora_open("0", &second), SANE_STATUS_DEVICE_BUSY);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(unit.OpenSessions(), 1) << "nothing of the failed open stays open";
  platform::CloseDeviceFile(held);
  ASSERT_EQ(sane_velmora_open("0", &second), SANE_STATUS_GOOD);
  sane_velmora_close(second);
}

TEST_F(ScanSessionTest, ATwoSidedBatchGivesTwoExactFramesThenNoDocs) {
  SANE_Handle handle = Open();
  const SANE_Parameters estimate = Parameters(handle);
  EXPECT_EQ(estimate.format, SANE_FRAME_GRAY);
  EXPECT_GT(estimate.lines, 0);

  std::vector<SANE_Parameters> frames;
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    ASSERT_EQ(sane_velmora_start(handle), SANE_STATUS_GOOD);
    const SANE_Parameters p = Parameters(handle);
    EXPECT_EQ(p.format, SANE_FRAME_GRAY);
    EXPECT_EQ(p.last_frame, SANE_TRUE);
    EXPECT_EQ(p.depth, 8);
    EXPECT_EQ(p.bytes_per_line, p.pixels_per_line);
    const ReadFrame frame = ReadToTheEnd(handle, 4093);
    EXPECT_EQ(frame.end, SANE_STATUS_EOF);
    EXPECT_EQ(frame.bytes.size(), std::size_t(p.bytes_per_line) * p.lines);
    SANE_Byte byte;
    SANE_Int length = -1;
    EXPECT_EQ(sane_velmora_read(handle, &byte, 1, &length), SANE_STATUS_EOF);
    EXPECT_EQ(length, 0);
    frames.push_back(p);
  }
  EXPECT_EQ(sane_velmora_start(handle), SANE_STATUS_NO_DOCS);
  char source[16] = {};
  EXPECT_EQ(sane_velmora_control_option(handle, 4, SANE_ACTION_GET_VALUE, source, nullptr), SANE_STATUS_GOOD);
  EXPECT_STREQ(source, "ADF Duplex");

  // The next start is a new batch: the unit still holds the card.
  ASSERT_EQ(sane_velmora_start(handle), SANE_STATUS_GOOD);
  EXPECT_EQ(Parameters(handle).lines, frames[0].lines);
  sane_velmora_cancel(handle);
  sane_velmora_close(handle);
}

TEST_F(ScanSessionTest, DeskewOffGivesTheUnitsPicturesAsReceived) {
  SANE_Handle handle = Open();
  SANE_Word off = SANE_FALSE;
  ASSERT_EQ(sane_velmora_control_option(handle, kDeskewOption, SANE_ACTION_SET_VALUE, &off, nullptr),
            SANE_STATUS_GOOD);
  for (int side = 0; side < 2; ++side) {
    ASSERT_EQ(sane_velmora_start(handle), SANE_STATUS_GOOD);
    const unitsim::GreyPicture& held = unit.Reader().Held()->sides[side];
    const SANE_Parameters p = Parameters(handle);
    EXPECT_EQ(p.pixels_per_line, held.width);
    EXPECT_EQ(p.lines, held.height);
    const ReadFrame frame = ReadToTheEnd(handle, 65536);
    EXPECT_TRUE(frame.bytes == held.pixels) << side;
  }
  sane_velmora_close(handle);
}

TEST_F(ScanSessionTest, TheSelectDescriptorIsReadableExactlyWhileAFrameHasBytesLeft) {
  SANE_Handle handle = Open();
  SANE_Int fd = -1;
  EXPECT_EQ(sane_velmora_set_io_mode(handle, SANE_TRUE), SANE_STATUS_INVAL) << "before sane_start";
  EXPECT_EQ(sane_velmora_get_select_fd(handle, &fd), SANE_STATUS_INVAL);
  ASSERT_EQ(sane_velmora_start(handle), SANE_STATUS_GOOD);
  EXPECT_EQ(sane_velmora_set_io_mode(handle, SANE_TRUE), SANE_STATUS_GOOD);
  ASSERT_EQ(sane_velmora_get_select_fd(handle, &fd), SANE_STATUS_GOOD);
  EXPECT_TRUE(Readable(fd));
  SANE_Byte byte;
  SANE_Int length = 0;
  EXPECT_EQ(sane_velmora_read(handle, &byte, 1, &length), SANE_STATUS_GOOD);
  EXPECT_EQ(length, 1) << "a non-blocking read gives what is there at once";
  EXPECT_TRUE(Readable(fd));
  EXPECT_EQ(ReadToTheEnd(handle, 100000).end, SANE_STATUS_EOF);
  EXPECT_FALSE(Readable(fd));
  ASSERT_EQ(sane_velmora_start(handle), SANE_STATUS_GOOD);
  EXPECT_TRUE(Readable(fd)) << "the second side";
  sane_velmora_cancel(handle);
  EXPECT_EQ(sane_velmora_read(handle, &byte, 1, &length), SANE_STATUS_CANCELLED);
  EXPECT_FALSE(Readable(fd));
  sane_velmora_close(handle);
}

// Another thread cancels at the third ready poll of the wait for a card
// that is not there: sane_start returns at once, with nothing more asked
// of the unit, and the next start begins afresh.
TEST_F(ScanSessionTest, ACancelFromAnotherThreadEndsTheWaitForACard) {
  unit.Reader().EjectCard();
  SANE_Handle handle = Open();
  std::mutex lock;
  std::condition_variable changed;
  bool pollReached = false, cancelled = false;
  int statusReads = 0;
  unit.SetTransferHook([&](TransferKind kind, int, std::uint32_t) {
    if (kind != TransferKind::kStatusRead || ++statusReads != 4) return;  // the status, then 3 polls
    std::unique_lock<std::mutex> guard(lock);
    pollReached = true;
    changed.notify_all();
    changed.wait(guard, [&] { return cancelled; });
  });
  std::thread canceller([&] {
    std::unique_lock<std::mutex> guard(lock);
    changed.wait(guard, [&] { return pollReached; });
    sane_velmora_cancel(handle);
    cancelled = true;
    changed.notify_all();
  });
  const std::uint64_t pausedBefore = unit.PausedMilliseconds();
  EXPECT_EQ(sane_velmora_start(handle), SANE_STATUS_CANCELLED);
  canceller.join();
  EXPECT_EQ(statusReads, 4) << "no poll after the cancel";
  EXPECT_LE(unit.PausedMilliseconds() - pausedBefore, 200u + 200u + 2 * 1000u + 100u)
      << "the command's pause, two whole poll pauses and at most one slice of the third";

  unit.SetTransferHook(nullptr);
  unit.Reader().HoldCard(SyntheticCard(1, 9));
  EXPECT_EQ(sane_velmora_start(handle), SANE_STATUS_GOOD);
  sane_velmora_close(handle);
}

TEST_F(ScanSessionTest, ACancelFromAnotherThreadEndsAReadAndTheBatch) {
  SANE_Handle handle = Open();
  ASSERT_EQ(sane_velmora_start(handle), SANE_STATUS_GOOD);
  SANE_Byte bytes[512];
  SANE_Int length = 0;
  ASSERT_EQ(sane_velmora_read(handle, bytes, sizeof bytes, &length), SANE_STATUS_GOOD);
  std::thread([handle] { sane_velmora_cancel(handle); }).join();
  EXPECT_EQ(sane_velmora_read(handle, bytes, sizeof bytes, &length), SANE_STATUS_CANCELLED);
  EXPECT_EQ(length, 0);
  unit.ResetSteps();
  ASSERT_EQ(sane_velmora_start(handle), SANE_STATUS_GOOD) << "a new batch, not the second side";
  EXPECT_GT(unit.Steps(), 0) << "the unit is asked again";
  sane_velmora_close(handle);
}

// The back holds no card: the front is delivered, the back's sane_start
// reports the failure and ends the batch.
TEST_F(ScanSessionTest, ASideThatCannotBePreparedFailsItsOwnStart) {
  unitsim::HeldCard card = SyntheticCard(2, 6);
  std::fill(card.sides[1].pixels.begin(), card.sides[1].pixels.end(), 0);
  unit.Reader().HoldCard(card);
  SANE_Handle handle = Open();
  ASSERT_EQ(sane_velmora_start(handle), SANE_STATUS_GOOD);
  EXPECT_EQ(ReadToTheEnd(handle, 65536).end, SANE_STATUS_EOF);
  EXPECT_EQ(sane_velmora_start(handle), SANE_STATUS_IO_ERROR);
  SANE_Byte byte;
  SANE_Int length = 0;
  EXPECT_EQ(sane_velmora_read(handle, &byte, 1, &length), SANE_STATUS_INVAL) << "no frame after the failure";
  sane_velmora_close(handle);
}

// The unit turns to its error state (and maybe reports a jam) at the
// first side's ready poll: the second side is not requested.
TEST_F(ScanSessionTest, TheErrorStateBetweenTheSidesEndsTheScan) {
  struct Case {
    std::uint8_t flags;
    SANE_Status expected;
  };
  for (const Case& c : {Case{0x00, SANE_STATUS_IO_ERROR}, Case{0x80, SANE_STATUS_JAMMED}}) {
    SANE_Handle handle = Open();
    int statusReads = 0, commands = 0;
    unit.SetTransferHook([&](TransferKind kind, int, std::uint32_t) {
      if (kind == TransferKind::kCommand) ++commands;
      if (kind == TransferKind::kStatusRead &&
          ++statusReads == 3) {  // the status, the query's poll, side 1's
        unit.Unit().Panel().stateCode = 240;
        unit.Unit().Panel().conditionFlags = c.flags;
      }
    });
    EXPECT_EQ(sane_velmora_start(handle), c.expected);
    EXPECT_EQ(commands, 2) << "the query and the first request only";
    unit.SetTransferHook(nullptr);
    unit.Unit().Panel() = unitsim::UnitPanel{};
    sane_velmora_close(handle);
  }
}

}  // namespace
