// The last-error record (see last_error.h).
#include "state/last_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/failure.h"
#include "platform/lock.h"
#include "state/device_state.h"

namespace device {
namespace {

// The text cut to fit as CopyFailureText cuts it: never inside a UTF-8
// character (a file name may hold any).
void FormatInto(char* out, std::size_t size, const char* format, std::va_list arguments) {
  char whole[2 * kLastErrorTextBytes];
  const int written = std::vsnprintf(whole, sizeof whole, format, arguments);
  if (written < 0) whole[0] = '\0';
  platform::CopyFailureText(whole, out, static_cast<int>(size));
}

}  // namespace

void NoteError(int code, const char* format, ...) {
  LastError& call = deviceState.callError;
  call.code = code;
  std::va_list arguments;
  va_start(arguments, format);
  FormatInto(call.text, sizeof call.text, format, arguments);
  va_end(arguments);
}

void AddErrorContext(const char* format, ...) {
  LastError& call = deviceState.callError;
  if (call.code == VELMORA_OK) return;
  char context[kLastErrorTextBytes];
  std::va_list arguments;
  va_start(arguments, format);
  FormatInto(context, sizeof context, format, arguments);
  va_end(arguments);
  char joined[2 * kLastErrorTextBytes + 2];
  std::snprintf(joined, sizeof joined, "%s: %s", context, call.text);
  platform::CopyFailureText(joined, call.text, kLastErrorTextBytes);
}

int CallErrorCode() { return deviceState.callError.code; }

const char* CallErrorText() { return deviceState.callError.text; }

void BeginCall() { deviceState.callError = LastError{}; }

void PublishCallResult(int result) {
  LastError& call = deviceState.callError;
  if (result != 0) {
    call = LastError{};
  } else if (call.code == VELMORA_OK) {
    NoteError(VELMORA_ERROR_INTERNAL, "the call failed without a reason; please report it");
  }
  platform::LockGuard guard(deviceState.lastErrorLock);
  deviceState.lastError = call;
}

int ReadLastError(char* text, int size) {
  platform::LockGuard guard(deviceState.lastErrorLock);
  platform::CopyFailureText(deviceState.lastError.text, text, size);
  return deviceState.lastError.code;
}

}  // namespace device
