// Short-lived files on POSIX: an exclusive open that follows no link,
// readable and writable by the owner alone.
#include "platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr mode_t kOwnerOnly = 0600;  // whatever the umask: it can only take bits away

}  // namespace

FileHandle CreateNewTemporaryFile(const char* path) {
  if (path == nullptr) return kInvalidFile;
  const int file = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kOwnerOnly);
  return file < 0 ? kInvalidFile : static_cast<FileHandle>(file);
}

bool WriteNewFile(FileHandle file, const void* data, std::uint32_t count) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  while (count > 0) {
    const ssize_t done = write(static_cast<int>(file), bytes, count);
    if (done <= 0) return false;
    bytes += done;
    count -= static_cast<std::uint32_t>(done);
  }
  return true;
}

void CloseNewFile(FileHandle file) { close(static_cast<int>(file)); }

}  // namespace platform
