// Why the last export call failed: the record behind VelmoraGetLastError.
//
// While an export runs (under the library's lock) its failure sites say
// why with NoteError, into the call's own record, callError of the state
// record; the site where the failure is first seen says it, and the
// layers above only pass the failure on, adding what they know with
// AddErrorContext. When the export returns, PublishCallResult makes it the
// process's last error: cleared on success, and a failure without a noted
// reason gets VELMORA_ERROR_INTERNAL. The published record is guarded by a
// lock of its own that is held only for the copy, so VelmoraGetLastError
// never waits for an exchange that another thread has under way.
//
// Texts are English, UTF-8, one line: what failed, the names and numbers
// involved, and what to do where that is not obvious.
#pragma once

#include "VelmoraDll.h"

namespace device {

constexpr int kLastErrorTextBytes = 512;

struct LastError {
  int code = VELMORA_OK;
  char text[kLastErrorTextBytes] = {};
};

// Replaces the call's record with code and the printf-style text.
void NoteError(int code, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Puts "context: " before the call's text (when a reason was noted).
void AddErrorContext(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// The call's code so far (VELMORA_OK when nothing was noted), and its text
// (empty when nothing was noted; valid until the next note).
int CallErrorCode();
const char* CallErrorText();

// Starts a call with a clear record.
void BeginCall();

// Publishes the call's outcome as the process's last error.
void PublishCallResult(int result);

// Copies the published record out (VelmoraGetLastError).
int ReadLastError(char* text, int size);

}  // namespace device
