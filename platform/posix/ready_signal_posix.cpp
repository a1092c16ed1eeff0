// The ready signal on Linux: a pipe that holds one byte while raised.
// Both ends are non-blocking, so neither raising nor lowering can wait.
#include "platform/posix/ready_signal.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform {
namespace posix {

bool ReadySignal::Open() {
  if (readFd_ >= 0) return true;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  readFd_ = ends[0];
  writeFd_ = ends[1];
  raised_ = false;
  return true;
}

void ReadySignal::Close() {
  if (readFd_ < 0) return;
  close(readFd_);
  close(writeFd_);
  readFd_ = writeFd_ = -1;
  raised_ = false;
}

void ReadySignal::Raise() {
  if (readFd_ < 0 || raised_) return;
  const char byte = 1;
  ssize_t written;
  do {
    written = write(writeFd_, &byte, 1);
  } while (written < 0 && errno == EINTR);
  raised_ = written == 1;
}

void ReadySignal::Lower() {
  if (readFd_ < 0 || !raised_) return;
  char byte;
  ssize_t got;
  do {
    got = read(readFd_, &byte, 1);
  } while (got < 0 && errno == EINTR);
  raised_ = false;
}

}  // namespace posix
}  // namespace platform
