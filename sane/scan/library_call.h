// One sequence of the device library's steps, run the way an export runs
// one: under the library's lock and with a fresh call record, so that the
// code and text noted by the step that failed (state/last_error.h) are
// this sequence's own. The backend calls the library's layers, not its
// exports, so it opens a LibraryCall around each sequence: opening the
// unit, a card's exchange, preparing a side, a status read, closing.
// Sequences never nest (the lock is not recursive).
#pragma once

#include "log/backend_log.h"
#include "platform/lock.h"
#include "state/device_state.h"
#include "state/last_error.h"

namespace velmora_sane {

class LibraryCall {
 public:
  LibraryCall() : guard_(device::deviceState.lock) { device::BeginCall(); }
  LibraryCall(const LibraryCall&) = delete;
  LibraryCall& operator=(const LibraryCall&) = delete;

  // Why the sequence failed so far: a VelmoraError (VELMORA_OK when no step
  // noted a reason) and its text.
  int Code() const { return device::CallErrorCode(); }
  const char* Text() const {
    return device::CallErrorText()[0] != '\0' ? device::CallErrorText() : "no reason noted";
  }

  // "what: the library's text (VelmoraError n)" in the debug log.
  void LogFailure(const char* what) const {
    Log(kLogFailure, "%s: %s (VelmoraError %d)", what, Text(), Code());
  }

 private:
  platform::LockGuard guard_;
};

}  // namespace velmora_sane
