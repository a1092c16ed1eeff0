// The process-wide port record: closed when the library is loaded.
#include "transport/transport.h"

namespace device {

PortState portState;

bool AnyDeviceHandleOpen() {
  return portState.deviceHandle != platform::kInvalidFile ||
         portState.pipe1Handle != platform::kInvalidFile ||
         portState.statusPipeHandle != platform::kInvalidFile ||
         portState.dataPipeHandle != platform::kInvalidFile;
}

}  // namespace device
