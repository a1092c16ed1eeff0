// The library's one lock (the lock field of state/device_state.h). Each
// export holds it for its whole exchange, so a status query from one
// thread waits until a picture exchange on another has ended, and each
// exchange sees only its own replies. The routines called under it never
// take it again. Each export's outcome becomes the last error
// (state/last_error.h) before the lock is let go.
#pragma once

#include <new>

#include "platform/lock.h"
#include "state/device_state.h"
#include "state/last_error.h"

namespace device {

// Runs one export's body alone. No exception leaves an export: one that
// escapes the body gives the failure result 0.
template <typename Body>
int RunExclusively(Body body) {
  platform::LockGuard guard(deviceState.lock);
  BeginCall();
  int result = 0;
  try {
    result = body();
  } catch (const std::bad_alloc&) {
    NoteError(VELMORA_ERROR_OUT_OF_MEMORY, "out of memory");
    result = 0;
  } catch (...) {
    NoteError(VELMORA_ERROR_INTERNAL, "an unexpected failure inside the library; please report it");
    result = 0;
  }
  PublishCallResult(result);
  return result;
}

}  // namespace device
