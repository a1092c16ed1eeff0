// The virtual clock and the backend that puts it in place of the system's.
#include "platform/testing/virtual_clock.h"

namespace platform {
namespace testing {
namespace {

ScopedVirtualClock* installedClock = nullptr;

void PauseVirtually(std::uint32_t milliseconds) { installedClock->Clock().Pause(milliseconds); }

PlatformBackend VirtualClockBackend() {
  PlatformBackend backend = SystemBackend();
  backend.pause = PauseVirtually;
  return backend;
}

}  // namespace

void VirtualClock::Pause(std::uint32_t milliseconds) {
  LockGuard guard(lock_);
  totalPaused_ += milliseconds;
  ++pauseCount_;
}

void VirtualClock::Wait(std::uint32_t milliseconds) {
  LockGuard guard(lock_);
  totalWaited_ += milliseconds;
}

std::uint64_t VirtualClock::ElapsedMilliseconds() const {
  LockGuard guard(lock_);
  return totalPaused_ + totalWaited_;
}

std::uint64_t VirtualClock::TotalPausedMilliseconds() const {
  LockGuard guard(lock_);
  return totalPaused_;
}

int VirtualClock::PauseCount() const {
  LockGuard guard(lock_);
  return pauseCount_;
}

ScopedVirtualClock::ScopedVirtualClock() : outer_(installedClock) {
  static const PlatformBackend backend = VirtualClockBackend();
  installedClock = this;
  previous_ = SetPlatformBackend(&backend);
}

ScopedVirtualClock::~ScopedVirtualClock() {
  SetPlatformBackend(previous_);
  installedClock = outer_;
}

}  // namespace testing
}  // namespace platform
