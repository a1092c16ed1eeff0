// The test seam itself: other tests rely on the scripted unit keeping share
// mode 0, answering reads in script order within the count asked for,
// keeping a handle whose close failed, counting fake library references
// and pausing only virtually, and on the backend coming back afterwards.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/testing/scoped_backend.h"
#include "platform/testing/scripted_unit.h"
#include "platform/testing/virtual_clock.h"

namespace {

using platform::kInvalidFile;
using platform::testing::EventKind;
using platform::testing::ReadReply;
using platform::testing::ScriptedUnit;

const std::string kDevice = ScriptedUnit::DeviceName('0');
constexpr std::uint32_t kLimit = 5000;  // each transfer's time limit, milliseconds

// The attempts list at the end holds four names: the unknown one, the first open, the one refused
// while that handle was open, and the reopening. Refused opens are therefore recorded too.
TEST(ScriptedUnitTest, OpensOnlyAcceptedNamesAndEachOnlyOnceAtATime) {
  ScriptedUnit unit;
  unit.AcceptOpen(kDevice);
  EXPECT_EQ(platform::OpenDeviceFile("\\\\.\\Usbscan1"), kInvalidFile);
  const platform::FileHandle first = platform::OpenDeviceFile(kDevice.c_str());
  ASSERT_NE(first, kInvalidFile);
  EXPECT_EQ(platform::OpenDeviceFile(kDevice.c_str()), kInvalidFile) << "share mode 0";
  ASSERT_TRUE(platform::CloseDeviceFile(first));
  EXPECT_FALSE(platform::CloseDeviceFile(first)) << "a closed handle closes no more";
  const platform::FileHandle second = platform::OpenDeviceFile(kDevice.c_str());
  EXPECT_NE(second, kInvalidFile);
  EXPECT_EQ(unit.OpenAttempts(), (std::vector<std::string>{"\\\\.\\Usbscan1", kDevice, kDevice, kDevice}));
}

// Three reads take the two queued replies in order and then reach the handler, which answers only
// once the queue is empty.
TEST(ScriptedUnitTest, AnswersReadsFromTheQueueThenTheHandlerWithinTheCount) {
  ScriptedUnit unit;
  unit.AcceptOpen(kDevice);
  unit.QueueRead(kDevice, ReadReply::Bytes({1, 2, 3, 4, 5}));
  unit.QueueRead(kDevice, ReadReply::Failure());
  unit.SetReadHandler(
      kDevice, [](std::uint32_t count) { return ReadReply::Bytes(std::vector<std::uint8_t>(count, 7)); });
  const platform::FileHandle file = platform::OpenDeviceFile(kDevice.c_str());

  // One byte longer than the largest count asked for, so the last element stays 0 unless a read
  // writes too far.
  std::uint8_t buffer[4] = {};
  std::uint32_t done = 99;
  EXPECT_EQ(platform::ReadDeviceFile(file, buffer, 3, &done, kLimit), platform::TransferResult::kDone);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(buffer[3], 0) << "wrote past the count";
  // The first reply had five bytes and three were asked for. Bytes 4 and 5 are dropped, not kept
  // for this read, which takes the queued failure and resets done from 3 to 0.
  EXPECT_EQ(platform::ReadDeviceFile(file, buffer, 3, &done, kLimit), platform::TransferResult::kFailed);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(platform::ReadDeviceFile(file, buffer, 2, &done, kLimit), platform::TransferResult::kDone);
  EXPECT_EQ(done, 2u);
  // The first read left 2 here, so a 7 shows that the handler's bytes reached the buffer.
  EXPECT_EQ(buffer[1], 7);
  EXPECT_EQ(unit.ReadCountsOn(kDevice), (std::vector<std::uint32_t>{3, 3, 2}));
}

TEST(ScriptedUnitTest, FailedCloseKeepsTheHandleOpen) {
  ScriptedUnit unit;
  unit.AcceptOpen(kDevice);
  // Affects one close only: the first attempt fails and leaves the handle usable, the second
  // succeeds. ClosesOf counts successes (1), CloseAttempts counts both (2).
  unit.FailClose(kDevice);
  const platform::FileHandle file = platform::OpenDeviceFile(kDevice.c_str());
  EXPECT_FALSE(platform::CloseDeviceFile(file));
  EXPECT_TRUE(unit.IsOpen(kDevice));
  EXPECT_TRUE(platform::CloseDeviceFile(file));
  EXPECT_EQ(unit.ClosesOf(kDevice), 1);
  EXPECT_EQ(unit.CloseAttempts(), 2);
}

// Only the address matters: it gives the fake export a unique non-null value to compare, and
// nothing calls it.
int fakeSymbolTarget = 0;
void* FakeSymbol() { return &fakeSymbolTarget; }

TEST(ScriptedUnitTest, FakeLibrariesCountReferencesAndRefusedOnesDoNotLoad) {
  ScriptedUnit unit;
  unit.AddFakeLibrary("Fake.dll", {{"Entry", FakeSymbol()}});
  unit.RefuseLibrary("Missing.dll");
  EXPECT_EQ(platform::LoadLibraryByName("Missing.dll"), nullptr);

  platform::LibraryHandle a = platform::LoadLibraryByName("Fake.dll");
  platform::LibraryHandle b = platform::LoadLibraryByName("Fake.dll");
  ASSERT_NE(a, nullptr);
  // Both loads give the same handle, so freeing through either name drops one shared count: 2,
  // then 1 (still loaded), then 0. The third free is refused and is not included in FreesOf.
  EXPECT_EQ(a, b);
  EXPECT_EQ(platform::FindLibrarySymbol(a, "Entry"), FakeSymbol());
  EXPECT_EQ(platform::FindLibrarySymbol(a, "Other"), nullptr);
  EXPECT_TRUE(platform::FreeLibraryHandle(a));
  EXPECT_TRUE(unit.IsFakeLibraryLoaded("Fake.dll"));
  EXPECT_TRUE(platform::FreeLibraryHandle(b));
  EXPECT_FALSE(unit.IsFakeLibraryLoaded("Fake.dll"));
  EXPECT_FALSE(platform::FreeLibraryHandle(a)) << "freed more often than loaded";
  EXPECT_EQ(unit.LoadsOf("Fake.dll"), 2);
  EXPECT_EQ(unit.FreesOf("Fake.dll"), 2);
}

TEST(ScriptedUnitTest, PausesAreVirtualAndRecordedInOrder) {
  ScriptedUnit unit;
  platform::Pause(200);
  platform::Pause(1000);
  EXPECT_EQ(unit.TotalPausedMilliseconds(), 1200u);
  const auto events = unit.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].kind, EventKind::kPause);
  // For a pause event, count holds the milliseconds asked for. Index 1 is the second pause, so
  // this checks the order as well as the value.
  EXPECT_EQ(events[1].count, 1000u);
}

TEST(ScriptedUnitTest, InstallsForItsLifetimeAndNests) {
  const platform::PlatformBackend* system = &platform::SystemBackend();
  {
    ScriptedUnit outer;
    outer.AcceptOpen(kDevice);
    {
      ScriptedUnit inner;
      // The inner unit has accepted no names, so the open fails although the outer one would allow
      // it: calls go to the innermost unit, with no fall-through.
      EXPECT_EQ(platform::OpenDeviceFile(kDevice.c_str()), kInvalidFile);
    }
    EXPECT_NE(platform::OpenDeviceFile(kDevice.c_str()), kInvalidFile);
  }
  // The call returns the backend installed until now. It equals the pointer taken at the start
  // only if both units put back what they had replaced.
  EXPECT_EQ(platform::SetPlatformBackend(nullptr), system);
}

TEST(VirtualClockTest, ScopedClockPausesWithoutWaiting) {
  platform::testing::ScopedVirtualClock clock;
  platform::Pause(3000);
  EXPECT_EQ(clock.Clock().TotalPausedMilliseconds(), 3000u);
  EXPECT_EQ(clock.Clock().PauseCount(), 1);
}

}  // namespace
