// QueryStatus: decoding the 8-byte status reply into DeviceStatus, short
// replies, and the record left untouched when no reply arrives.
#include <cstring>

#include "VelmoraDll.h"
#include "scripted_port_fixture.h"

namespace device_test {
namespace {

struct Fields {
  int state, headRaised, coverRaised, checksumError, headOverheated, paperOut, ribbonOut, cardJam;
};

Fields FieldsOf(const DeviceStatus& s) {
  return {s.state,          s.headRaised, s.coverRaised, s.checksumError,
          s.headOverheated, s.paperOut,   s.ribbonOut,   s.cardJam};
}

bool operator==(const Fields& a, const Fields& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::ostream& operator<<(std::ostream& out, const Fields& f) {
  return out << "{" << f.state << ", " << f.headRaised << f.coverRaised << f.checksumError << f.headOverheated
             << f.paperOut << f.ribbonOut << f.cardJam << "}";
}

DeviceStatus Sentinel() {
  DeviceStatus status;
  std::memset(&status, 0x5A, sizeof status);
  return status;
}

class StatusQueryTest : public ScriptedPortTest {
 protected:
  void SetUp() override {
    unit.AttachUnit('0');
    ASSERT_EQ(OpenUSBPort(), 1);
  }
  std::string StatusPipe() const { return Pipe('0', '2'); }
};

TEST_F(StatusQueryTest, DecodesStateAndEachFlagFromItsOwnBit) {
  struct Case {
    Bytes reply;
    Fields expected;
  };
  const Case cases[] = {
      {{0x50, 0xFF}, {80, 1, 1, 1, 1, 1, 1, 1}},
      {{0x00, 0x04}, {0, 0, 0, 0, 0, 0, 0, 0}},  // bit 2 feeds no field
      {{0xF0, 0x81}, {240, 1, 0, 0, 0, 0, 0, 1}},
      {{0x10, 0x01}, {16, 1, 0, 0, 0, 0, 0, 0}},
      {{0x20, 0x02}, {32, 0, 1, 0, 0, 0, 0, 0}},
      {{0x30, 0x08}, {48, 0, 0, 1, 0, 0, 0, 0}},
      {{0x60, 0x10}, {96, 0, 0, 0, 1, 0, 0, 0}},
      {{0x70, 0x20}, {112, 0, 0, 0, 0, 1, 0, 0}},
      {{0x80, 0x40}, {128, 0, 0, 0, 0, 0, 1, 0}},
      {{0x80, 0x80}, {128, 0, 0, 0, 0, 0, 0, 1}},
      {{0xFF, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {255, 0, 0, 0, 0, 0, 0, 0}},  // bytes 2-7 unused
      {{0x50}, {80, 0, 0, 0, 0, 0, 0, 0}},  // a 1-byte reply: flags read as 0
  };
  for (const Case& c : cases) {
    unit.QueueRead(StatusPipe(), ReadReply::Bytes(c.reply));
    DeviceStatus status = Sentinel();
    EXPECT_EQ(QueryStatus(&status), 1);
    EXPECT_EQ(FieldsOf(status), c.expected) << "reply byte 0 = " << int(c.reply[0]);
  }
}

TEST_F(StatusQueryTest, AsksForEightBytesAndSendsNothing) {
  unit.ClearEvents();
  unit.QueueRead(StatusPipe(), ReadReply::Bytes({0, 0, 0, 0, 0, 0, 0, 0}));
  DeviceStatus status;
  ASSERT_EQ(QueryStatus(&status), 1);
  EXPECT_EQ(unit.ReadCountsOn(StatusPipe()), std::vector<std::uint32_t>{8});
  EXPECT_TRUE(unit.WritesTo(Device('0')).empty());
  EXPECT_EQ(unit.TotalPausedMilliseconds(), 0u);
}

TEST_F(StatusQueryTest, ReplyAfterOneEmptyReadCounts) {
  unit.QueueRead(StatusPipe(), ReadReply::Empty());
  unit.QueueRead(StatusPipe(), ReadReply::Bytes({0x20, 0x02}));
  DeviceStatus status = Sentinel();
  EXPECT_EQ(QueryStatus(&status), 1);
  EXPECT_EQ(FieldsOf(status), (Fields{32, 0, 1, 0, 0, 0, 0, 0}));
}

TEST_F(StatusQueryTest, NoReplyLeavesTheRecordUntouched) {
  unit.QueueRead(StatusPipe(), ReadReply::Empty());
  unit.QueueRead(StatusPipe(), ReadReply::Failure());
  const DeviceStatus before = Sentinel();
  DeviceStatus status = before;
  EXPECT_EQ(QueryStatus(&status), 0);
  EXPECT_EQ(std::memcmp(&status, &before, sizeof status), 0);
}

TEST_F(StatusQueryTest, ClosedPortFailsAtOnceAndLeavesTheRecordUntouched) {
  ASSERT_EQ(CloseUSBPort(), 1);
  unit.ClearEvents();
  const DeviceStatus before = Sentinel();
  DeviceStatus status = before;
  EXPECT_EQ(QueryStatus(&status), 0);
  EXPECT_EQ(std::memcmp(&status, &before, sizeof status), 0);
  EXPECT_TRUE(unit.Events().empty());
}

TEST_F(StatusQueryTest, NullRecordFailsWithoutReading) {
  unit.ClearEvents();
  EXPECT_EQ(QueryStatus(nullptr), 0);
  EXPECT_TRUE(unit.Events().empty());
}

}  // namespace
}  // namespace device_test
