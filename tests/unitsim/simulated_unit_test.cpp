// The simulated unit's protocol handling, in-process: sessions and share
// mode, what each endpoint answers, the status reply, command packets for
// the scan source, and unplugging.
#include <gtest/gtest.h>

#include "protocol/control_commands.h"
#include "protocol/simulated_unit.h"
#include "protocol/status_reply.h"
#include "recording_scan_source.h"

namespace unitsim_test {
namespace {

using unitsim::OpenOutcome;
using unitsim::SessionId;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kDevice = 0;

class SimulatedUnitTest : public ::testing::Test {
 protected:
  SessionId OpenOrFail(std::uint8_t endpoint) {
    SessionId session = unitsim::kNoSession;
    EXPECT_EQ(unit.Open(endpoint, &session), OpenOutcome::kAccepted);
    return session;
  }

  RecordingScanSource source;
  unitsim::SimulatedUnit unit{source};
};

TEST_F(SimulatedUnitTest, EachEndpointOpensOnceAtATimeAndUnknownOnesNever) {
  const SessionId device = OpenOrFail(kDevice);
  SessionId again;
  EXPECT_EQ(unit.Open(kDevice, &again), OpenOutcome::kBusy);
  EXPECT_EQ(again, unitsim::kNoSession);
  for (std::uint8_t pipe : {'1', '2', '3'}) OpenOrFail(pipe);
  for (std::uint8_t unknown : {'0', '4', 'x'}) EXPECT_EQ(unit.Open(unknown, &again), OpenOutcome::kAbsent);
  unit.Close(device);
  OpenOrFail(kDevice);
}

TEST_F(SimulatedUnitTest, StatusPipeAnswersThePanelOfThatMomentCutToTheCount) {
  const SessionId status = OpenOrFail('2');
  unit.Panel().stateCode = 32;
  unit.Panel().conditionFlags = 0x81;
  EXPECT_EQ(unit.In(status, 8).bytes, (Bytes{32, 0x81, 0, 0, 0, 0, 0, 0}));
  source.ready = true;
  unit.Panel().stateCode = 0;
  EXPECT_EQ(unit.In(status, 12).bytes, (Bytes{0, 0x81, 0, 0, 0, 0, unitsim::kReadyBit, 0}));
  EXPECT_EQ(unit.In(status, 1).bytes, (Bytes{0}));
}

TEST_F(SimulatedUnitTest, WellFormedCommandPacketsReachTheScanSource) {
  const SessionId device = OpenOrFail(kDevice);
  const Bytes packets[] = {
      {0x1B, 0x4E, 0x08}, {0x1B, 0x4E, 0x02}, {0x1B, 0x4F, 0x08}, {0x1B, 0x4E}, {0x1B, 0x4E, 0, 0}};
  for (const Bytes& packet : packets) {
    const unitsim::OutOutcome outcome = unit.Out(device, packet.data(), packet.size());
    EXPECT_FALSE(outcome.failed);
    EXPECT_EQ(outcome.accepted, packet.size());
  }
  EXPECT_EQ(source.commands, (Bytes{0x08, 0x02}));
}

TEST_F(SimulatedUnitTest, DataPipeReadsGoToTheScanSourceAndAreCutToTheCount) {
  const SessionId data = OpenOrFail('3');
  source.replies.push_back({false, {1, 2, 3, 4, 5, 6, 7}});
  source.replies.push_back({true, {9}});
  EXPECT_EQ(unit.In(data, 6).bytes, (Bytes{1, 2, 3, 4, 5, 6}));
  const unitsim::DataReply failed = unit.In(data, 6);
  EXPECT_TRUE(failed.failed);
  EXPECT_TRUE(failed.bytes.empty());
  EXPECT_TRUE(unit.In(data, 6).bytes.empty()) << "nothing queued: a zero-length answer";
  EXPECT_EQ(source.counts, (std::vector<std::uint32_t>{6, 6, 6}));
}

TEST_F(SimulatedUnitTest, TransfersInTheWrongDirectionFail) {
  const SessionId device = OpenOrFail(kDevice);
  const SessionId pipe1 = OpenOrFail('1');
  const SessionId status = OpenOrFail('2');
  const std::uint8_t byte = 0;
  EXPECT_TRUE(unit.In(device, 8).failed);
  EXPECT_TRUE(unit.In(pipe1, 8).failed);
  EXPECT_TRUE(unit.Out(pipe1, &byte, 1).failed);
  EXPECT_TRUE(unit.Out(status, &byte, 1).failed);
}

TEST_F(SimulatedUnitTest, UnpluggingEndsEverySessionUntilReplugged) {
  const SessionId device = OpenOrFail(kDevice);
  const SessionId status = OpenOrFail('2');
  unit.Unplug();
  EXPECT_EQ(source.unplugs, 1);
  const std::uint8_t packet[] = {0x1B, 0x4E, 0x08};
  EXPECT_TRUE(unit.Out(device, packet, 3).failed);
  EXPECT_TRUE(unit.In(status, 8).failed);
  SessionId session;
  EXPECT_EQ(unit.Open(kDevice, &session), OpenOutcome::kAbsent);

  unit.Replug();
  OpenOrFail(kDevice);
  EXPECT_TRUE(unit.In(status, 8).failed) << "a session from before the unplug stays dead";
  EXPECT_TRUE(source.commands.empty());
}

TEST(ControlCommandsTest, AppliesEachCommandAndRefusesBadOnes) {
  RecordingScanSource source;
  unitsim::SimulatedUnit unit(source);
  struct Case {
    const char* line;
    const char* reply;
  };
  const Case cases[] = {
      {"state 32", "ok state 32 flags 0x00 plugged"},
      {"flags 0x81", "ok state 32 flags 0x81 plugged"},
      {"  state   0xF0 ", "ok state 240 flags 0x81 plugged"},
      {"unplug", "ok state 240 flags 0x81 unplugged"},
      {"replug", "ok state 240 flags 0x81 plugged"},
      {"show", "ok state 240 flags 0x81 plugged"},
      {"state 256", "error: state needs a value from 0 to 255"},
      {"state -1", "error: state needs a value from 0 to 255"},
      {"flags", "error: flags needs a value from 0 to 255"},
      {"flags 12x", "error: flags needs a value from 0 to 255"},
      {"state 1 2", "error: too many words"},
      {"unplug now", "error: unplug takes no value"},
      {"", "error: empty command"},
  };
  for (const Case& c : cases) {
    const unitsim::ControlResult result = unitsim::ApplyControlCommand(c.line, unit);
    EXPECT_EQ(result.reply, c.reply) << "'" << c.line << "'";
    EXPECT_FALSE(result.quit);
  }
  EXPECT_EQ(unit.Panel().stateCode, 240) << "refused commands change nothing";
  EXPECT_EQ(unitsim::ApplyControlCommand("frobnicate", unit).reply.rfind("error: unknown command", 0), 0u);
  EXPECT_TRUE(unitsim::ApplyControlCommand("quit", unit).quit);
}

}  // namespace
}  // namespace unitsim_test
