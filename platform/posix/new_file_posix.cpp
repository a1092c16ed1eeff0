// Short-lived files on POSIX: an exclusive open that follows no link.
#include "platform/new_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace platform {

FileHandle CreateNewTemporaryFile(const char* path) {
  if (path == nullptr) return kInvalidFile;
  const int file = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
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
