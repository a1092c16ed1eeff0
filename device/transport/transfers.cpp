// The three transfer routines. Every command leaves through SendCommand and
// is followed by a 200 ms pause; the two pipe reads are one routine on two
// handles, the data pipe's with a 200 ms pause first. A read that delivers
// nothing is tried once more at once; what counts is the number of bytes
// delivered, not the read call's own result.
//
// Each transfer has a time limit (transfer_limits.h). A transfer that
// runs out of time fails at once: it is not tried again (the unit has had
// its time), and whatever part of an answer arrived before counts for
// nothing. TransferSucceeded is the one place where a transfer's end
// decides.
#include "transport/transport.h"

#include "transport/transfer_limits.h"

namespace device {
namespace {

// False for a transfer that timed out; its bytes are dropped.
bool TransferSucceeded(platform::TransferResult result, std::uint32_t* moved) {
  if (result != platform::TransferResult::kTimedOut) return true;
  *moved = 0;
  return false;
}

bool ReadPipe(platform::FileHandle handle, std::uint32_t pauseBefore, int count, std::uint8_t* buffer,
              std::uint32_t* bytesRead) {
  if (count <= 0 || buffer == nullptr || bytesRead == nullptr) return false;
  if (handle == platform::kInvalidFile) return false;
  if (pauseBefore > 0) platform::Pause(pauseBefore);

  const std::uint32_t wanted = static_cast<std::uint32_t>(count);
  const std::uint32_t limit = TransferLimitMilliseconds(wanted);
  *bytesRead = 0;
  if (!TransferSucceeded(platform::ReadDeviceFile(handle, buffer, wanted, bytesRead, limit), bytesRead)) {
    return false;
  }
  if (*bytesRead == 0 &&
      !TransferSucceeded(platform::ReadDeviceFile(handle, buffer, wanted, bytesRead, limit), bytesRead)) {
    return false;
  }
  return *bytesRead > 0;
}

}  // namespace

bool SendCommand(int count, const std::uint8_t* bytes) {
  if (count <= 0 || bytes == nullptr) return false;
  if (deviceState.port.deviceHandle == platform::kInvalidFile) return false;

  const std::uint32_t wanted = static_cast<std::uint32_t>(count);
  std::uint32_t written = 0;
  const platform::TransferResult result = platform::WriteDeviceFile(
      deviceState.port.deviceHandle, bytes, wanted, &written, TransferLimitMilliseconds(wanted));
  if (!TransferSucceeded(result, &written) || result != platform::TransferResult::kDone ||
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
