// The library's one lock (the lock field of state/device_state.h). Each
// export holds it for its whole exchange, so a status query from one
// thread waits until a picture exchange on another has ended, and each
// exchange sees only its own replies. The routines called under it never
// take it again.
#pragma once

#include "platform/lock.h"
#include "state/device_state.h"

namespace device {

// Runs one export's body alone. No exception leaves an export: one that
// escapes the body gives the failure result 0.
template <typename Body>
int RunExclusively(Body body) {
  platform::LockGuard guard(deviceState.lock);
  try {
    return body();
  } catch (...) {
    return 0;
  }
}

}  // namespace device
