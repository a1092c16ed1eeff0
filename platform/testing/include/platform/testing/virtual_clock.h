// A virtual clock: a pause adds to the total paused and returns at once,
// without waiting. Tests check the protocol's pauses as totals and never
// wait for them. A wait (the scripted unit's late answers and the time
// limits of transfers) moves the clock on as well, apart from the pauses.
//
// ScopedVirtualClock installs a backend with this clock and the system's
// own services for everything else.
#pragma once

#include <cstdint>

#include "platform/lock.h"
#include "platform/platform.h"

namespace platform {
namespace testing {

class VirtualClock {
 public:
  void Pause(std::uint32_t milliseconds);
  void Wait(std::uint32_t milliseconds);
  std::uint64_t TotalPausedMilliseconds() const;
  int PauseCount() const;
  // Pauses and waits together.
  std::uint64_t ElapsedMilliseconds() const;

 private:
  mutable Lock lock_;
  std::uint64_t totalPaused_ = 0;
  std::uint64_t totalWaited_ = 0;
  int pauseCount_ = 0;
};

class ScopedVirtualClock {
 public:
  ScopedVirtualClock();
  ~ScopedVirtualClock();
  ScopedVirtualClock(const ScopedVirtualClock&) = delete;
  ScopedVirtualClock& operator=(const ScopedVirtualClock&) = delete;

  VirtualClock& Clock() { return clock_; }

 private:
  VirtualClock clock_;
  ScopedVirtualClock* outer_;
  const PlatformBackend* previous_;
};

}  // namespace testing
}  // namespace platform
