// A unit that stops answering, answers too late, or stops half way through
// an answer, at any transfer of a picture call, on the virtual clock: the
// call returns 0 once that one transfer's limit has passed, sends and
// reads nothing more, keeps nothing allocated, and a status query that
// waited for the library's lock meanwhile runs once the call has ended. A
// unit that sends a trickle is given up after a bounded number of reads.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "VelmoraDll.h"
#include "acquisition/receive_buffer.h"
#include "platform/thread.h"
#include "scripted_card.h"
#include "state/device_state.h"

namespace {

using namespace acquisition_test;
using platform::testing::EventKind;
using platform::testing::WriteReply;

constexpr std::uint32_t kBaseLimit = 5000;

// One transfer of a one-sided read of a 30 x 30 picture, in order.
struct Transfer {
  std::string name;
  bool write;
  std::vector<std::uint8_t> answer;  // what a read delivers
  std::uint32_t count;               // bytes moved or asked for
};

std::vector<Transfer> OneSidedRead() {
  return {
      {kStatusPipeName, false, StatusReplyBytes(0, false), 8},
      {kDeviceName, true, {}, 3},
      {kStatusPipeName, false, StatusReplyBytes(0, true), 8},
      {kDataPipeName, false, PictureReplyBytes(0, 0, 1), 6},
      {kDeviceName, true, {}, 3},
      {kStatusPipeName, false, StatusReplyBytes(0, true), 8},
      {kDataPipeName, false, PictureReplyBytes(30, 30), 6},
      {kDataPipeName, false, std::vector<std::uint8_t>(900, 200), 900},
  };
}

enum class Fault { kNone, kNever, kLate, kPartThenNothing };

class TimeLimitsTest : public PortOpenTest {
 protected:
  // Queues the read up to transfer `at`, which gets the fault (kNone: is
  // left to a handler); nothing after.
  void Script(std::size_t at, Fault fault) {
    const std::vector<Transfer> read = OneSidedRead();
    for (std::size_t i = 0; i < at || (i == at && fault != Fault::kNone); ++i) {
      const Transfer& t = read[i];
      const std::uint32_t limit = kBaseLimit + t.count / 512;
      if (t.write) {
        unit_.QueueWrite(t.name, i < at                  ? WriteReply::All()
                                 : fault == Fault::kLate ? WriteReply::Late(limit + 1)
                                                         : WriteReply::Never());
      } else {
        unit_.QueueRead(t.name, i < at                             ? ReadReply::Bytes(t.answer)
                                : fault == Fault::kLate            ? ReadReply::Late(t.answer, limit + 1)
                                : fault == Fault::kPartThenNothing ? ReadReply::PartThenNothing(t.answer)
                                                                   : ReadReply::Never());
      }
    }
  }

  std::size_t Transfers() const {
    std::size_t count = 0;
    for (const auto& event : unit_.Events()) {
      count += event.kind == EventKind::kRead || event.kind == EventKind::kWrite;
    }
    return count;
  }
};

TEST_F(TimeLimitsTest, ATransferOutOfTimeEndsTheCallAfterItsOwnLimit) {
  const std::vector<Transfer> read = OneSidedRead();
  for (std::size_t at = 0; at < read.size(); ++at) {
    for (Fault fault : {Fault::kNever, Fault::kLate, Fault::kPartThenNothing}) {
      if (read[at].write && fault == Fault::kPartThenNothing) continue;
      SCOPED_TRACE("transfer " + std::to_string(at) + ", fault " + std::to_string(int(fault)));
      unit_.ClearEvents();
      const std::uint64_t pausedBefore = unit_.TotalPausedMilliseconds();
      const std::uint64_t elapsedBefore = unit_.ElapsedMilliseconds();
      Script(at, fault);
      int pictureMode = 0;
      EXPECT_EQ(Read("late.bmp", &pictureMode), 0);
      EXPECT_EQ(Transfers(), at + 1) << "nothing more sent or read, no second attempt";
      const std::uint64_t waited =
          (unit_.ElapsedMilliseconds() - elapsedBefore) - (unit_.TotalPausedMilliseconds() - pausedBefore);
      EXPECT_EQ(waited, kBaseLimit + read[at].count / 512) << "one limit waited out, no more";
      EXPECT_EQ(device::deviceState.pictureBlocksHeld, 0);
      EXPECT_TRUE(folder_.FileNames().empty());
    }
  }
}

TEST_F(TimeLimitsTest, AnswersAtTheLimitAreInTime) {
  for (const Transfer& t : OneSidedRead()) {
    const std::uint32_t limit = kBaseLimit + t.count / 512;
    if (t.write) {
      unit_.QueueWrite(t.name, WriteReply::Late(limit));
    } else {
      unit_.QueueRead(t.name, ReadReply::Late(t.answer, limit));
    }
  }
  int pictureMode = 0;
  EXPECT_EQ(Read("slow.bmp", &pictureMode), 1);
  EXPECT_EQ(unit_.ElapsedMilliseconds() - unit_.TotalPausedMilliseconds(), 8 * kBaseLimit + 1);
}

// A unit that sends the picture a byte at a time would hold the call for
// a read and its 200 ms pause a byte: the picture is given up after
// kMaxPictureDataReads reads.
TEST_F(TimeLimitsTest, AUnitThatSendsATrickleIsGivenUp) {
  Script(7, Fault::kNone);
  unit_.SetReadHandler(kDataPipeName, [](std::uint32_t) { return ReadReply::Bytes({200}); });
  int pictureMode = 0;
  EXPECT_EQ(Read("trickle.bmp", &pictureMode), 0);
  EXPECT_EQ(unit_.ReadCountsOn(kDataPipeName).size(), 2u + device::kMaxPictureDataReads);
  char text[256] = {};
  EXPECT_EQ(VelmoraGetLastError(text, sizeof text), VELMORA_ERROR_SHORT_DATA);
  EXPECT_NE(std::string(text).find("16 of the 900 bytes"), std::string::npos) << text;
  EXPECT_TRUE(folder_.FileNames().empty());
}

struct QueuedQuery {
  DeviceStatus status{};
  int result = -1;
};

void QueryOnThread(void* argument) {
  QueuedQuery* query = static_cast<QueuedQuery*>(argument);
  query->result = QueryStatus(&query->status);
}

TEST_F(TimeLimitsTest, AStatusQueryWaitingForTheLockRunsOnceTheCallHasGivenUp) {
  Script(7, Fault::kNone);
  // Started while the picture call holds the lock, at the data read, which
  // never gets its answer: the query waits for the lock until the call has
  // given up.
  QueuedQuery query;
  platform::ThreadHandle thread = nullptr;
  unit_.QueueRead(kStatusPipeName, ReadReply::Bytes({80, 0x81}));
  unit_.SetReadHandler(kDataPipeName, [&](std::uint32_t) {
    thread = platform::StartThread(QueryOnThread, &query);
    return ReadReply::Never();
  });
  int pictureMode = 0;
  EXPECT_EQ(Read("held.bmp", &pictureMode), 0);
  ASSERT_NE(thread, nullptr) << "the data read reached the handler";
  platform::JoinThread(thread);
  EXPECT_EQ(query.result, 1);
  EXPECT_EQ(query.status.state, 80);
  EXPECT_EQ(query.status.cardJam, 1);
  const auto events = unit_.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().kind, EventKind::kRead);
  EXPECT_EQ(events.back().name, kStatusPipeName) << "the query ran after the call";
}

}  // namespace
