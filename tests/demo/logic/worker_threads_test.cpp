// The platform's threads, signals and single-instance lock, and the real
// worker runtime on them: closing the dialog cuts the workers' pauses short
// instead of waiting them out, so these tests take milliseconds.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "demo_fakes.h"
#include "demo_state.h"
#include "dialog_commands.h"
#include "platform/thread.h"
#include "worker_runtime.h"

namespace {

using Clock = std::chrono::steady_clock;

long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Shared with the thread by pointer, so it has to outlive the thread; ran is atomic because both
// threads touch it.
struct RaiseLater {
  platform::SignalHandle signal;
  std::atomic<bool> ran{false};
};

void RaiseFromThread(void* argument) {
  RaiseLater* job = static_cast<RaiseLater*>(argument);
  // Set before the raise, so whoever sees the signal can rely on the flag.
  job->ran.store(true);
  platform::RaiseSignal(job->signal);
}

TEST(PlatformThread, SignalWaitTimesOutOrSeesTheRaiseFromAnotherThread) {
  platform::SignalHandle signal = platform::CreateSignal();
  ASSERT_NE(signal, nullptr);
  // Nobody has raised the signal yet, so the wait must run out and return false.
  EXPECT_FALSE(platform::WaitForSignal(signal, 20));
  RaiseLater job{signal};
  platform::ThreadHandle thread = platform::StartThread(RaiseFromThread, &job);
  ASSERT_NE(thread, nullptr);
  // The 10 seconds are an upper bound for a slow machine; the wait returns as soon as the signal
  // is raised.
  EXPECT_TRUE(platform::WaitForSignal(signal, 10000));
  // The join comes before job leaves the scope and before the signal is destroyed, as the thread
  // uses both.
  platform::JoinThread(thread);
  EXPECT_TRUE(job.ran.load());
  EXPECT_TRUE(platform::WaitForSignal(signal, 0));  // stays raised
  platform::DestroySignal(signal);
}

TEST(PlatformThread, InstanceLockIsHeldOnceUntilReleased) {
  // A name taken from the clock makes a clash with another run of the tests on the same machine
  // unlikely.
  const std::string name =
      "VelmoraDemoTest-" +
      std::to_string(static_cast<long long>(Clock::now().time_since_epoch().count() % 1000000007));
  platform::InstanceLock first = nullptr;
  platform::InstanceLock second = nullptr;
  ASSERT_EQ(platform::AcquireInstanceLock(name.c_str(), &first), platform::InstanceLockResult::kAcquired);
  EXPECT_EQ(platform::AcquireInstanceLock(name.c_str(), &second), platform::InstanceLockResult::kAlreadyHeld);
  // A failed attempt leaves the caller's handle null, so there is nothing to release.
  EXPECT_EQ(second, nullptr);
  platform::ReleaseInstanceLock(first);
  ASSERT_EQ(platform::AcquireInstanceLock(name.c_str(), &second), platform::InstanceLockResult::kAcquired);
  platform::ReleaseInstanceLock(second);
  platform::InstanceLock bad = nullptr;
  // An unusable name is reported apart from a lock that someone else holds.
  EXPECT_EQ(platform::AcquireInstanceLock("", &bad), platform::InstanceLockResult::kUnavailable);
}

class RealWorkersTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(demo::OpenDialog(state, view, runtime, device.Loader())); }

  demo_test::FakeDevice device;
  demo_test::FakeView view;
  demo::PlatformWorkerRuntime runtime;
  demo::DemoState state;
};

TEST_F(RealWorkersTest, ClosingTheDialogEndsTheMonitorAtOnceThenClosesThePort) {
  demo::OpenPortCommand(state);  // the monitor starts its 1000 ms pause
  const Clock::time_point start = Clock::now();
  demo::CloseDialog(state, device.Loader());
  // Waiting out the monitor's pause would take about 1000 ms, so staying under 900 shows that it
  // was cut short.
  EXPECT_LT(MillisecondsSince(start), 900);
  // A pause that is cut short ends the monitor without a query.
  EXPECT_EQ(device.Count("QueryStatus"), 0);
  EXPECT_EQ(device.Count("CloseUSBPort"), 1);
  EXPECT_EQ(device.calls.back().first, "release");
}

TEST_F(RealWorkersTest, ClosingTheDialogDuringTheClosePauseClosesOnceWithoutWaiting) {
  demo::OpenPortCommand(state);
  demo::ClosePortCommand(state);
  const Clock::time_point start = Clock::now();
  demo::CloseDialog(state, device.Loader());
  // Below the 3000 ms pause of the closing thread, with room for a slow machine.
  EXPECT_LT(MillisecondsSince(start), 2500);
  EXPECT_EQ(device.Count("CloseUSBPort"), 1);
  EXPECT_EQ(device.calls.back().first, "release");
}

}  // namespace
