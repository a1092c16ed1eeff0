// A file system that runs full: while a ScopedFileWriteLimit exists, the
// platform layer's file writes (the picture files' replacements) may move
// `bytes` bytes in all; the write that reaches the limit moves what is
// left and the next one fails, as write and WriteFile do on a full disk.
// Everything else goes to the backend installed before it, which comes
// back when it is destroyed. For tests on both targets; one at a time.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/platform.h"

namespace platform {
namespace testing {

class ScopedFileWriteLimit {
 public:
  explicit ScopedFileWriteLimit(std::uint64_t bytes);
  ~ScopedFileWriteLimit();
  ScopedFileWriteLimit(const ScopedFileWriteLimit&) = delete;
  ScopedFileWriteLimit& operator=(const ScopedFileWriteLimit&) = delete;

  // Called before each write that gets through (a test may change the
  // folder half way through a replacement).
  void OnWrite(std::function<void()> hook) { hook_ = std::move(hook); }
  std::uint64_t BytesWritten() const { return written_; }

  // The backend's entry (public for the dispatch table only).
  bool Write(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done);

 private:
  std::uint64_t limit_;
  std::uint64_t written_ = 0;
  std::function<void()> hook_;
  PlatformBackend table_{};
  const PlatformBackend* previous_;
};

}  // namespace testing
}  // namespace platform
