// The system's last error as a failure (system_error_win32.h).
#include "system_error_win32.h"

#include <windows.h>

#include <cstdio>

#include "platform/failure.h"

namespace platform {
namespace {

// Several codes share one kind: a missing module or export counts as kNotFound like a missing
// file, and an invalid handle counts as kDisconnected.
FailureKind KindOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_MOD_NOT_FOUND:
    case ERROR_PROC_NOT_FOUND:
      return FailureKind::kNotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
      return FailureKind::kBusy;
    case ERROR_ACCESS_DENIED:
      return FailureKind::kAccessDenied;
    case ERROR_SEM_TIMEOUT:
    case ERROR_TIMEOUT:
      return FailureKind::kTimedOut;
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_GEN_FAILURE:
    case ERROR_BAD_COMMAND:
    case ERROR_INVALID_HANDLE:
      return FailureKind::kDisconnected;
    default:
      return FailureKind::kOther;
  }
}

}  // namespace

bool NoteSystemError() {
  // Read before anything else, since FormatMessageA may itself change the last error.
  const DWORD error = GetLastError();
  char words[kFailureTextBytes] = "";
  // The 16 bytes held back leave room for a suffix such as " (error 1167)", which takes 13.
  DWORD end = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr,
      error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), words, sizeof words - 16, nullptr);
  // "Access is denied. " is cut to "Access is denied", giving "Access is denied (error 5)". When
  // FormatMessageA fails, end is 0 and the text starts with "system error".
  while (end > 0 && (words[end - 1] == ' ' || words[end - 1] == '.' || words[end - 1] == '\r' ||
                     words[end - 1] == '\n')) {
    --end;
  }
  words[end] = '\0';
  char text[kFailureTextBytes];
  std::snprintf(text, sizeof text, "%s (error %lu)", end > 0 ? words : "system error",
                static_cast<unsigned long>(error));
  NoteFailure(KindOf(error), text);
  return false;
}

}  // namespace platform
