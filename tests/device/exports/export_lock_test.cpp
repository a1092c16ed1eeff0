// The exports run one at a time: a status query from a second thread does
// not reach the unit while another export's exchange is under way.
#include "VelmoraDll.h"
#include "platform/thread.h"
#include "scripted_port_fixture.h"

namespace device_test {
namespace {

// How long the first exchange gives a competing call to reach the unit;
// without the lock the second query gets there at once.
constexpr std::uint32_t kCompetitorGraceMilliseconds = 50;

struct SecondQuery {
  DeviceStatus status{};
  int result = -1;
};

void RunSecondQuery(void* argument) {
  SecondQuery* query = static_cast<SecondQuery*>(argument);
  query->result = QueryStatus(&query->status);
}

using ExportLockTest = ScriptedPortTest;

TEST_F(ExportLockTest, SecondQueryWaitsUntilTheFirstExchangeHasEnded) {
  unit.AttachUnit('0');
  ASSERT_EQ(OpenUSBPort(), 1);

  SecondQuery second;
  platform::ThreadHandle competitor = nullptr;
  platform::SignalHandle secondReachedUnit = platform::CreateSignal();
  ASSERT_NE(secondReachedUnit, nullptr);
  bool overlapped = false;
  int reads = 0;
  unit.SetReadHandler(Pipe('0', '2'), [&](std::uint32_t) {
    if (++reads == 1) {
      competitor = platform::StartThread(RunSecondQuery, &second);
      overlapped = platform::WaitForSignal(secondReachedUnit, kCompetitorGraceMilliseconds);
      return ReadReply::Bytes({0x10});
    }
    platform::RaiseSignal(secondReachedUnit);
    return ReadReply::Bytes({0x20});
  });

  DeviceStatus first{};
  EXPECT_EQ(QueryStatus(&first), 1);
  ASSERT_NE(competitor, nullptr);
  platform::JoinThread(competitor);
  platform::DestroySignal(secondReachedUnit);

  EXPECT_FALSE(overlapped) << "the second query reached the unit during the first";
  EXPECT_EQ(first.state, 0x10);
  EXPECT_EQ(second.result, 1);
  EXPECT_EQ(second.status.state, 0x20);
}

}  // namespace
}  // namespace device_test
