// Run-time binding of the two image libraries that the picture path calls:
// Scalio.dll (ScalioFileMode) and Carvell.dll (CarvellEx, Carvell).
// OpenUSBPort binds them before it looks for the unit; CloseUSBPort
// releases them before it closes the handles. A failed binding frees
// whatever it loaded and leaves both module handles null. The binding is
// the imageLibraries field of the library's state record
// (state/device_state.h). The caller holds the library's lock.
#pragma once

#include "state/device_state.h"

namespace device {

// Loads Scalio.dll and Carvell.dll and looks up their three exports, in
// this order, each step only after the one before succeeded. On failure
// the libraries loaded by the attempt are freed again (Scalio first) and
// their handles are null.
bool BindImageLibraries();

// Frees Scalio.dll, then Carvell.dll, each only when it is bound. False at
// the first free that fails (that module and the next keep their
// handles). A module that was freed also loses its bound functions, so no
// address into an unloaded library is kept.
bool ReleaseImageLibraries();

}  // namespace device
