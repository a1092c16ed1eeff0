// The three transfer routines. Every command leaves through SendCommand and
// is followed by a 200 ms pause; the two pipe reads are one routine on two
// handles, the data pipe's with a 200 ms pause first. A read that delivers
// nothing is tried once more at once; what counts is the number of bytes
// delivered, not the read call's own result.
#include "transport/transport.h"

namespace device {
namespace {

bool ReadPipe(platform::FileHandle handle, std::uint32_t pauseBefore, int count, std::uint8_t* buffer,
              std::uint32_t* bytesRead) {
  if (count <= 0 || buffer == nullptr || bytesRead == nullptr) return false;
  if (handle == platform::kInvalidFile) return false;
  if (pauseBefore > 0) platform::Pause(pauseBefore);

  const std::uint32_t wanted = static_cast<std::uint32_t>(count);
  *bytesRead = 0;
  platform::ReadDeviceFile(handle, buffer, wanted, bytesRead);
  if (*bytesRead == 0) {
    platform::ReadDeviceFile(handle, buffer, wanted, bytesRead);
  }
  return *bytesRead > 0;
}

}  // namespace

bool SendCommand(int count, const std::uint8_t* bytes) {
  if (count <= 0 || bytes == nullptr) return false;
  if (deviceState.port.deviceHandle == platform::kInvalidFile) return false;

  const std::uint32_t wanted = static_cast<std::uint32_t>(count);
  std::uint32_t written = 0;
  if (!platform::WriteDeviceFile(deviceState.port.deviceHandle, bytes, wanted, &written) ||
      written != wanted) {
    return false;
  }
  platform::Pause(kCommandPauseMilliseconds);
  return true;
}

bool ReadStatusPipe(int count, std::uint8_t* buffer, std::uint32_t* bytesRead) {
  return ReadPipe(deviceState.port.statusPipeHandle, 0, count, buffer, bytesRead);
}

bool ReadDataPipe(int count, std::uint8_t* buffer, std::uint32_t* bytesRead) {
  return ReadPipe(deviceState.port.dataPipeHandle, kDataReadPauseMilliseconds, count, buffer, bytesRead);
}

}  // namespace device
