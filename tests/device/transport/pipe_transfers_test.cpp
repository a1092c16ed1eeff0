// The three transfer routines under the exports: SendCommand's refusals and
// its pause, the pipe reads' single retry after an empty read, short reads,
// the pause before each data pipe read, and the time limit of each
// transfer (on the scripted unit's virtual clock).
#include "VelmoraDll.h"
#include "scoped_environment.h"
#include "scripted_port_fixture.h"
#include "transport/transfer_limits.h"

namespace device_test {
namespace {

const Bytes kPictureQuery = {0x1B, 0x4E, 0x08};

class PipeTransfersTest : public ScriptedPortTest {
 protected:
  void OpenPort() {
    unit.AttachUnit('0');
    ASSERT_EQ(OpenUSBPort(), 1);
    unit.ClearEvents();
  }

  // The events after opening, reduced to kinds, for checking their order.
  std::vector<EventKind> Kinds() const {
    std::vector<EventKind> kinds;
    for (const auto& event : unit.Events()) kinds.push_back(event.kind);
    return kinds;
  }
};

TEST_F(PipeTransfersTest, SendCommandWritesTheBytesThenPauses200Milliseconds) {
  OpenPort();
  EXPECT_TRUE(device::SendCommand(3, kPictureQuery.data()));
  EXPECT_EQ(unit.WritesTo(Device('0')), std::vector<Bytes>{kPictureQuery});
  EXPECT_EQ(Kinds(), (std::vector<EventKind>{EventKind::kWrite, EventKind::kPause}));
  EXPECT_EQ(unit.TotalPausedMilliseconds(), 200u);
}

TEST_F(PipeTransfersTest, SendCommandRefusesWithoutWritingOrPausing) {
  struct Case {
    const char* what;
    bool portOpen;
    int count;
    const std::uint8_t* bytes;
  };
  const Case cases[] = {
      {"zero bytes", true, 0, kPictureQuery.data()},
      {"negative count", true, -3, kPictureQuery.data()},
      {"no bytes", true, 3, nullptr},
      {"port closed", false, 3, kPictureQuery.data()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPort scripted;
    ScriptedUnit& local = scripted.unit;
    local.AttachUnit('0');
    if (c.portOpen) {
      ASSERT_EQ(OpenUSBPort(), 1);
    }
    local.ClearEvents();
    EXPECT_FALSE(device::SendCommand(c.count, c.bytes));
    EXPECT_TRUE(local.Events().empty());
  }
}

TEST_F(PipeTransfersTest, SendCommandFailsOnAFailedOrShortWriteWithoutPausing) {
  OpenPort();
  unit.QueueWrite(Device('0'), WriteReply::Failure());
  unit.QueueWrite(Device('0'), WriteReply::Short(2));
  EXPECT_FALSE(device::SendCommand(3, kPictureQuery.data()));
  EXPECT_FALSE(device::SendCommand(3, kPictureQuery.data()));
  EXPECT_EQ(unit.WritesTo(Device('0')).size(), 2u);
  EXPECT_EQ(unit.TotalPausedMilliseconds(), 0u);
}

// What the reads deliver, and what the routine makes of it. The read
// call's own result never counts, only the bytes delivered.
struct ReadCase {
  const char* what;
  std::vector<ReadReply> replies;
  bool succeeds;
  std::uint32_t bytesRead;
  std::size_t reads;
};

std::vector<ReadCase> ReadCases() {
  const Bytes eight = {1, 2, 3, 4, 5, 6, 7, 8};
  return {
      {"full reply", {ReadReply::Bytes(eight)}, true, 8, 1},
      {"one byte of eight: a short read succeeds, no retry", {ReadReply::Bytes({0x50})}, true, 1, 1},
      {"empty, then bytes: one retry", {ReadReply::Empty(), ReadReply::Bytes(eight)}, true, 8, 2},
      {"empty twice: failure after exactly two reads",
       {ReadReply::Empty(), ReadReply::Empty(), ReadReply::Bytes(eight)},
       false,
       0,
       2},
      {"failing read, then bytes", {ReadReply::Failure(), ReadReply::Bytes({9, 9})}, true, 2, 2},
      {"failing read that delivered bytes counts", {ReadReply::FailureAfter({7, 7, 7})}, true, 3, 1},
      {"more than asked for is cut off", {ReadReply::Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10})}, true, 8, 1},
      {"late, within the limit", {ReadReply::Late(eight, 5000)}, true, 8, 1},
      // A transfer that runs out of time is not tried again.
      {"later than the limit", {ReadReply::Late(eight, 5001), ReadReply::Bytes(eight)}, false, 0, 1},
      {"no answer at all", {ReadReply::Never(), ReadReply::Bytes(eight)}, false, 0, 1},
      {"part of an answer, then nothing: its bytes count for nothing",
       {ReadReply::PartThenNothing({1, 2, 3, 4}), ReadReply::Bytes(eight)},
       false,
       0,
       1},
      {"empty, then no answer", {ReadReply::Empty(), ReadReply::Never()}, false, 0, 2},
  };
}

TEST_F(PipeTransfersTest, StatusAndDataPipeReadsRetryOnceOnlyAfterAnEmptyRead) {
  for (char pipe : {'2', '3'}) {
    for (const ReadCase& c : ReadCases()) {
      SCOPED_TRACE(std::string("pipe ") + pipe + ": " + c.what);
      ScriptedPort scripted;
      ScriptedUnit& local = scripted.unit;
      local.AttachUnit('0');
      ASSERT_EQ(OpenUSBPort(), 1);
      for (const ReadReply& reply : c.replies) local.QueueRead(Pipe('0', pipe), reply);

      std::uint8_t buffer[12] = {};
      std::uint32_t bytesRead = 99;
      const bool result = pipe == '2' ? device::ReadStatusPipe(8, buffer, &bytesRead)
                                      : device::ReadDataPipe(8, buffer, &bytesRead);
      EXPECT_EQ(result, c.succeeds);
      EXPECT_EQ(bytesRead, c.bytesRead);
      EXPECT_EQ(local.ReadCountsOn(Pipe('0', pipe)), std::vector<std::uint32_t>(c.reads, 8u));
      EXPECT_EQ(buffer[8], 0) << "a read wrote past the count";
    }
  }
}

TEST_F(PipeTransfersTest, ACommandWithoutAnAnswerInTimeFailsWithoutPausing) {
  OpenPort();
  unit.QueueWrite(Device('0'), WriteReply::Never());
  unit.QueueWrite(Device('0'), WriteReply::Late(5001));
  unit.QueueWrite(Device('0'), WriteReply::Late(5000));
  EXPECT_FALSE(device::SendCommand(3, kPictureQuery.data()));
  EXPECT_FALSE(device::SendCommand(3, kPictureQuery.data()));
  EXPECT_EQ(unit.TotalPausedMilliseconds(), 0u);
  EXPECT_EQ(unit.ElapsedMilliseconds(), 10000u) << "each waited out its limit";
  EXPECT_TRUE(device::SendCommand(3, kPictureQuery.data())) << "an answer at the limit is in time";
}

// The limit is the base (5 s, or the environment's setting) plus 2 ms for
// every KiB the transfer is to move.
TEST_F(PipeTransfersTest, EachTransferIsLimitedByTheBasePlusItsSize) {
  struct Case {
    const char* setting;  // nullptr: not set
    std::uint32_t base;
  };
  const Case cases[] = {
      {nullptr, 5000}, {"250", 250}, {"600000", 600000}, {"600001", 5000},
      {"0", 5000},     {"-5", 5000}, {"12ms", 5000},     {"", 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting ? c.setting : "(not set)");
    velmora_test::ScopedEnvironmentVariable setting(device::kTransferLimitVariable, c.setting);
    ScriptedPort scripted;
    ScriptedUnit& local = scripted.unit;
    local.AttachUnit('0');
    ASSERT_EQ(OpenUSBPort(), 1);
    local.QueueRead(Pipe('0', '2'), ReadReply::Bytes({0}));
    local.QueueRead(Pipe('0', '3'), ReadReply::Bytes({1}));
    std::vector<std::uint8_t> picture(3 * 1024 * 1024);
    std::uint8_t status[12] = {};
    std::uint32_t bytesRead = 0;
    ASSERT_TRUE(device::SendCommand(3, kPictureQuery.data()));
    ASSERT_TRUE(device::ReadStatusPipe(8, status, &bytesRead));
    ASSERT_TRUE(device::ReadDataPipe(static_cast<int>(picture.size()), picture.data(), &bytesRead));
    std::vector<std::uint32_t> limits;
    for (const auto& event : local.Events()) {
      if (event.kind == EventKind::kRead || event.kind == EventKind::kWrite) limits.push_back(event.limit);
    }
    EXPECT_EQ(limits, (std::vector<std::uint32_t>{c.base, c.base, c.base + 6144}));
  }
}

TEST_F(PipeTransfersTest, OnlyTheDataPipePausesAndOnlyBeforeItsFirstAttempt) {
  OpenPort();
  unit.QueueRead(Pipe('0', '2'), ReadReply::Empty());
  unit.QueueRead(Pipe('0', '2'), ReadReply::Bytes({1}));
  unit.QueueRead(Pipe('0', '3'), ReadReply::Empty());
  unit.QueueRead(Pipe('0', '3'), ReadReply::Bytes({1}));
  std::uint8_t buffer[8] = {};
  std::uint32_t bytesRead = 0;

  ASSERT_TRUE(device::ReadStatusPipe(8, buffer, &bytesRead));
  EXPECT_EQ(unit.TotalPausedMilliseconds(), 0u);
  ASSERT_TRUE(device::ReadDataPipe(8, buffer, &bytesRead));
  EXPECT_EQ(unit.TotalPausedMilliseconds(), 200u);
  EXPECT_EQ(Kinds(), (std::vector<EventKind>{EventKind::kRead, EventKind::kRead, EventKind::kPause,
                                             EventKind::kRead, EventKind::kRead}));
}

TEST_F(PipeTransfersTest, ReadsRefuseWithoutReadingOrPausing) {
  std::uint8_t buffer[8] = {};
  std::uint32_t bytesRead = 0;
  // Port closed.
  EXPECT_FALSE(device::ReadStatusPipe(8, buffer, &bytesRead));
  EXPECT_FALSE(device::ReadDataPipe(8, buffer, &bytesRead));
  // Port open, nothing to read into.
  OpenPort();
  EXPECT_FALSE(device::ReadStatusPipe(0, buffer, &bytesRead));
  EXPECT_FALSE(device::ReadDataPipe(0, buffer, &bytesRead));
  EXPECT_FALSE(device::ReadDataPipe(-1, buffer, &bytesRead));
  EXPECT_FALSE(device::ReadDataPipe(8, nullptr, &bytesRead));
  EXPECT_TRUE(unit.Events().empty());
}

TEST_F(PipeTransfersTest, TransfersOfAnUnpluggedUnitFail) {
  OpenPort();
  unit.SetUnplugged(true);
  std::uint8_t buffer[8] = {};
  std::uint32_t bytesRead = 0;
  EXPECT_FALSE(device::SendCommand(3, kPictureQuery.data()));
  EXPECT_FALSE(device::ReadStatusPipe(8, buffer, &bytesRead));
  EXPECT_EQ(unit.ReadCountsOn(Pipe('0', '2')).size(), 2u);
}

}  // namespace
}  // namespace device_test
