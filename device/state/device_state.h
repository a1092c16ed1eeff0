// The device library's process-wide state, in one record: everything the
// library keeps from one export call to the next. Each layer touches its
// own fields only:
//
//   field              layer         what
//   port               transport/    the unit's four handles
//   imageLibraries     binding/      Scalio.dll and Carvell.dll, bound by
//                                    OpenUSBPort, released by CloseUSBPort
//   libraryStatus      acquisition/  the unit's latest status as the
//                                    picture call read it (before the
//                                    picture query, then at each ready poll)
//   pictureBlocksHeld  picture/      heap blocks of the picture path not
//                                    yet given back (the tests check 0)
//   pictureAllocationsRefused
//                      picture/      blocks the heap could not give (the
//                                    tests count them; callers read the
//                                    out-of-memory code of callError)
//   callError          every layer   why the running export is failing
//                                    (state/last_error.h)
//   lastError          exports/      the last export's outcome, read by
//                                    VelmoraGetLastError under
//                                    lastErrorLock
//   lock               exports/      held by each export for its whole
//                                    exchange
//
// Every field has a constant default, so the record is constant-
// initialised: closed, unbound and unlocked before any export can run,
// with nothing to set up when the library is loaded or to tear down when
// it is unloaded. What one call needs only while it runs (the picture
// plan, the receive buffers, the file names) lives in that call.
#pragma once

#include <cstdint>

#include "Carvell.h"
#include "Scalio.h"
#include "VelmoraDll.h"
#include "platform/lock.h"
#include "platform/platform.h"
#include "state/last_error.h"

namespace device {

// The four OS handles of the unit; platform::kInvalidFile marks a closed
// slot (INVALID_HANDLE_VALUE on Windows).
struct PortHandles {
  platform::FileHandle deviceHandle = platform::kInvalidFile;      // commands are written here
  platform::FileHandle pipe1Handle = platform::kInvalidFile;       // opened and closed, never used
  platform::FileHandle statusPipeHandle = platform::kInvalidFile;  // pipe 2: status replies
  platform::FileHandle dataPipeHandle = platform::kInvalidFile;    // pipe 3: picture replies, data
  char deviceCharacter = 0;  // the unit's character in "\\.\Usbscan?" while a handle is open
};

// The binding of the two image libraries; all null while unbound.
struct ImageLibraryBinding {
  platform::LibraryHandle scalioModule = nullptr;
  platform::LibraryHandle carvellModule = nullptr;
  ScalioFileModeFunction scalioFileMode = nullptr;
  CarvellExFunction carvellEx = nullptr;  // bound with the others, never called
  CarvellFunction carvell = nullptr;
  CarvellGetLastErrorFunction carvellGetLastError = nullptr;  // optional: older Carvells lack it
};

struct DeviceState {
  PortHandles port;
  ImageLibraryBinding imageLibraries;
  DeviceStatus libraryStatus{};
  std::int64_t pictureBlocksHeld = 0;
  std::int64_t pictureAllocationsRefused = 0;
  LastError callError;
  LastError lastError;
  platform::Lock lastErrorLock;
  platform::Lock lock;
};

// The one record of the process (device_state.cpp).
extern DeviceState deviceState;

}  // namespace device
