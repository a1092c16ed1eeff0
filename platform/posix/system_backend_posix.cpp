// The system backend on Linux: the driver's names go to the still-image
// stand-in, libraries to the loader, pauses to nanosleep, file deletion to
// unlink.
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

void PausePosix(std::uint32_t milliseconds) {
  timespec remaining;
  remaining.tv_sec = static_cast<time_t>(milliseconds / kMillisecondsPerSecond);
  remaining.tv_nsec = static_cast<long>(milliseconds % kMillisecondsPerSecond) * kNanosecondsPerMillisecond;
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

bool DeleteFilePosix(const char* path) {
  if (path != nullptr && unlink(path) == 0) return true;
  NoteFailure(errno == ENOENT ? FailureKind::kNotFound : FailureKind::kOther, std::strerror(errno));
  return false;
}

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
};

}  // namespace

const PlatformBackend& SystemBackend() { return kPosixBackend; }

}  // namespace platform
