// Installs a platform backend for the lifetime of a scope and puts the one
// before it back at the end: the test seam under the scripted unit and the
// virtual clock, usable on its own by tests and fuzzers with a table of
// their own.
#pragma once

#include "platform/platform.h"

namespace platform {
namespace testing {

class ScopedPlatformBackend {
 public:
  explicit ScopedPlatformBackend(const PlatformBackend* backend) : previous_(SetPlatformBackend(backend)) {}
  ~ScopedPlatformBackend() { SetPlatformBackend(previous_); }
  ScopedPlatformBackend(const ScopedPlatformBackend&) = delete;
  ScopedPlatformBackend& operator=(const ScopedPlatformBackend&) = delete;

 private:
  const PlatformBackend* previous_;
};

}  // namespace testing
}  // namespace platform
