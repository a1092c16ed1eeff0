// Run-time binding of the two image libraries (Scalio, Carvell) that the
// picture path calls. OpenUSBPort binds them before it looks for the unit;
// CloseUSBPort releases them before it closes the handles. The caller holds
// the library's lock.
#pragma once

namespace device {

bool BindImageLibraries();
bool ReleaseImageLibraries();

}  // namespace device
