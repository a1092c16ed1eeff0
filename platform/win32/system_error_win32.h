// The system's last error, in its own English words and sorted by kind,
// noted in the failure record (platform/failure.h): shared by the Win32
// files of the platform layer.
#pragma once

namespace platform {

// Notes GetLastError()'s failure; false, so a failing call can end with it.
bool NoteSystemError();

}  // namespace platform
