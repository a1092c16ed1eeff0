// The user's private folder and files on Linux (see user_files.h): the
// runtime folder of the still-image stand-in, mkdir 0700, and files made
// with O_CREAT | O_EXCL | O_NOFOLLOW and mode 0600, so no link planted
// under the name is ever followed and the file is never readable by others,
// not even for a moment.
#include "platform/user_files.h"

#include <cerrno>
#include <cstddef>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/posix/runtime_folder.h"

namespace platform {

bool PrepareUserFolder(std::string* path) { return posix::PrepareRuntimeFolder(path); }

bool CreatePrivateFolder(const std::string& path) { return mkdir(path.c_str(), 0700) == 0; }

bool WritePrivateFile(const std::string& path, const std::string& text) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return false;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t put = write(fd, text.data() + written, text.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    written += static_cast<std::size_t>(put);
  }
  const bool closed = close(fd) == 0;
  return closed && written == text.size();
}

void RestrictNewFilesToUser() { umask(077); }

}  // namespace platform
