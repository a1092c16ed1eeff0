// A small process-wide lock and its scoped guard.
//
// A Lock is constant-initialised and needs no set-up or clean-up, so it can
// live in static storage and be taken from any export at any time, even
// while the library is still being loaded or already being unloaded. It is
// not recursive: a thread that holds it must not take it again. On Windows
// it is a slim reader/writer lock used exclusively, elsewhere a pthread
// mutex; the OS object sits in the Lock's own storage, so callers include
// no OS header.
#pragma once

#include <cstddef>

namespace platform {

class Lock {
 public:
  constexpr Lock() = default;
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

  void Acquire();
  void Release();

  // Room for the OS object (the largest is a 64-bit pthread mutex, 40 bytes).
  static constexpr std::size_t kNativeBytes = 64;

 private:
  alignas(8) unsigned char native_[kNativeBytes] = {};
};

// Holds a Lock from construction to the end of the scope.
class LockGuard {
 public:
  explicit LockGuard(Lock& lock) : lock_(lock) { lock_.Acquire(); }
  ~LockGuard() { lock_.Release(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  Lock& lock_;
};

}  // namespace platform
