// The system backend on Linux: the driver's names go to the still-image
// stand-in, libraries to the loader, pauses to nanosleep, file deletion to
// unlink, file writes to write.
#include "platform/platform.h"

#include <cerrno>
#include <cstring>
#include <ctime>

#include <unistd.h>

#include "platform/failure.h"
#include "posix/library_loader.h"
#include "posix/stillimage_client.h"

namespace platform {
namespace {

constexpr long kNanosecondsPerMillisecond = 1000000L;
constexpr std::uint64_t kMillisecondsPerSecond = 1000;

// The time is split because tv_nsec must stay below one second: 2500 ms becomes 2 s and 500000000
// ns.
void PausePosix(std::uint32_t milliseconds) {
  timespec remaining;
  remaining.tv_sec = static_cast<time_t>(milliseconds / kMillisecondsPerSecond);
  remaining.tv_nsec = static_cast<long>(milliseconds % kMillisecondsPerSecond) * kNanosecondsPerMillisecond;
  // An interrupted nanosleep stores the unslept time back in remaining, so the next turn sleeps
  // only the rest instead of starting over.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

bool DeleteFilePosix(const char* path) {
  if (path != nullptr && unlink(path) == 0) return true;
  NoteFailure(errno == ENOENT ? FailureKind::kNotFound : FailureKind::kOther, std::strerror(errno));
  return false;
}

// A short write counts as success, so the caller must compare *done with count and offer the rest
// again.
bool WriteFilePosix(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done) {
  *done = 0;
  ssize_t written;
  do {
    // Only a call interrupted before it moved a byte returns EINTR, so the retry cannot write data
    // twice.
    written = write(static_cast<int>(file), data, count);
  } while (written < 0 && errno == EINTR);
  if (written < 0) {
    NoteFailure(errno == EACCES ? FailureKind::kAccessDenied : FailureKind::kOther, std::strerror(errno));
    return false;
  }
  *done = static_cast<std::uint32_t>(written);
  return true;
}

// The entries are matched by position, so their order must follow the members of PlatformBackend.
const PlatformBackend kPosixBackend = {
    posix::OpenStillImageName,
    posix::ReadStillImageName,
    posix::WriteStillImageName,
    posix::CloseStillImageName,
    posix::LoadLibraryPosix,
    posix::FindSymbolPosix,
    posix::FreeLibraryPosix,
    PausePosix,
    DeleteFilePosix,
    WriteFilePosix,
};

}  // namespace

const PlatformBackend& SystemBackend() { return kPosixBackend; }

}  // namespace platform
