// FillRandomBytes on Linux: getrandom, repeated until every byte has come
// (a call may deliver fewer bytes, or be interrupted by a signal).
#include "platform/random_bytes.h"

#include <cerrno>

#include <sys/random.h>

namespace platform {

bool FillRandomBytes(void* buffer, std::size_t count) {
  unsigned char* next = static_cast<unsigned char*>(buffer);
  while (count > 0) {
    const ssize_t got = getrandom(next, count, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    next += got;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace platform
