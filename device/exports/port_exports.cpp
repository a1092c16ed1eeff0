// OpenUSBPort and CloseUSBPort: the image libraries are bound before the
// unit is looked for and released before its handles are closed.
//
// Opening never leaves a half-open port: when a pipe does not open, the
// handles opened before it are closed again (the libraries stay bound until
// the next CloseUSBPort). Opening an open port first closes it (releases
// the libraries, closes the handles) and then opens it afresh, so a unit
// that was unplugged and plugged in again is found anew and no handle or
// library reference is lost.
#include "VelmoraDll.h"
#include "binding/image_libraries.h"
#include "exports/export_lock.h"
#include "transport/transport.h"

namespace device {
namespace {

bool ClosePortLocked() { return ReleaseImageLibraries() && CloseDeviceHandles(); }

bool OpenPortLocked() {
  if (!ClosePortLocked()) return false;
  if (!BindImageLibraries()) return false;
  if (OpenDeviceHandles()) return true;
  // The reason is the open's, whatever the tidying up below says.
  const LastError openError = deviceState.callError;
  CloseDeviceHandles();
  deviceState.callError = openError;
  return false;
}

}  // namespace
}  // namespace device

VELMORA_API int VELMORA_CALL OpenUSBPort(void) {
  return device::RunExclusively([] { return device::OpenPortLocked() ? 1 : 0; });
}

VELMORA_API int VELMORA_CALL CloseUSBPort(void) {
  return device::RunExclusively([] { return device::ClosePortLocked() ? 1 : 0; });
}
