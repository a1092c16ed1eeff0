// A platform backend for the allocation-failure tests: it forwards every
// platform call to the backend below it (the in-process unit) inside a
// HarnessScope, so that the unit's own allocations are neither counted
// nor failed: they are not the code under test's. Installed for its
// lifetime, after the in-process unit.
#pragma once

#include "failing_allocator.h"
#include "platform/platform.h"

namespace reliability {

class HarnessBackend {
 public:
  HarnessBackend() { inner_ = platform::SetPlatformBackend(&kTable); }
  ~HarnessBackend() { platform::SetPlatformBackend(inner_); }

 private:
  using Scope = HarnessScope;
  static platform::FileHandle Open(const char* n) {
    Scope s;
    return inner_->openDeviceFile(n);
  }
  static platform::TransferResult Read(platform::FileHandle f, void* b, std::uint32_t c, std::uint32_t* d,
                                       std::uint32_t limit) {
    Scope s;
    return inner_->readDeviceFile(f, b, c, d, limit);
  }
  static platform::TransferResult Write(platform::FileHandle f, const void* b, std::uint32_t c,
                                        std::uint32_t* d, std::uint32_t limit) {
    Scope s;
    return inner_->writeDeviceFile(f, b, c, d, limit);
  }
  static bool Close(platform::FileHandle f) {
    Scope s;
    return inner_->closeDeviceFile(f);
  }
  static platform::LibraryHandle Load(const char* n) {
    Scope s;
    return inner_->loadLibrary(n);
  }
  static void* Find(platform::LibraryHandle l, const char* n) {
    Scope s;
    return inner_->findSymbol(l, n);
  }
  static bool Free(platform::LibraryHandle l) {
    Scope s;
    return inner_->freeLibrary(l);
  }
  static void Pause(std::uint32_t m) {
    Scope s;
    inner_->pause(m);
  }
  static bool Delete(const char* p) {
    Scope s;
    return inner_->deleteFile(p);
  }
  static bool WriteFile(platform::FileHandle f, const void* b, std::uint32_t c, std::uint32_t* d) {
    Scope s;
    return inner_->writeFile(f, b, c, d);
  }

  static inline const platform::PlatformBackend* inner_ = nullptr;
  static inline const platform::PlatformBackend kTable = {Open, Read, Write, Close,  Load,
                                                          Find, Free, Pause, Delete, WriteFile};
};

}  // namespace reliability
