// The full file system of the tests (see file_write_limit.h).
#include "platform/testing/file_write_limit.h"

#include "platform/failure.h"

namespace platform {
namespace testing {
namespace {

// The table holds plain function pointers without a context argument, so WriteLimited finds its
// object here.
ScopedFileWriteLimit* installedLimit = nullptr;

bool WriteLimited(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done) {
  return installedLimit->Write(file, data, count, done);
}

}  // namespace

ScopedFileWriteLimit::ScopedFileWriteLimit(std::uint64_t bytes) : limit_(bytes) {
  installedLimit = this;
  // Swapping in null is how the current backend's pointer is obtained; its table is then copied
  // and only writeFile replaced.
  previous_ = SetPlatformBackend(nullptr);
  table_ = *previous_;
  table_.writeFile = WriteLimited;
  SetPlatformBackend(&table_);
}

ScopedFileWriteLimit::~ScopedFileWriteLimit() {
  SetPlatformBackend(previous_);
  installedLimit = nullptr;
}

bool ScopedFileWriteLimit::Write(FileHandle file, const void* data, std::uint32_t count,
                                 std::uint32_t* done) {
  *done = 0;
  if (written_ >= limit_) {
    NoteFailure(FailureKind::kOther, "No space left on device (the test's file system is full)");
    return false;
  }
  if (hook_) hook_();
  const std::uint64_t room = limit_ - written_;
  // With a limit of 10, 8 bytes written and a count of 5, room is 2: two bytes go through and the
  // call succeeds.
  const std::uint32_t allowed = room < count ? static_cast<std::uint32_t>(room) : count;
  if (!previous_->writeFile(file, data, allowed, done)) return false;
  // Counts what the backend really moved, so a short write uses up only that much room.
  written_ += *done;
  return true;
}

}  // namespace testing
}  // namespace platform
