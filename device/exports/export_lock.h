// The library's one lock. Each export holds it for its whole exchange, so a
// status query from one thread waits until a picture exchange on another
// has ended, and each exchange sees only its own replies. The routines
// called under it never take it again.
#pragma once

#include "platform/lock.h"

namespace device {

extern platform::Lock exportLock;

// Runs one export's body alone. No exception leaves an export: one that
// escapes the body gives the failure result 0.
template <typename Body>
int RunExclusively(Body body) {
  platform::LockGuard guard(exportLock);
  try {
    return body();
  } catch (...) {
    return 0;
  }
}

}  // namespace device
