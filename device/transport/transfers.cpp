// The three transfer routines. Every command leaves through SendCommand and
// is followed by a 200 ms pause; the two pipe reads are one routine on two
// handles, the data pipe's with a 200 ms pause first. A read that delivers
// nothing is tried once more at once; what counts is the number of bytes
// delivered, not the read call's own result.
//
// Each transfer has a time limit (transfer_limits.h). A transfer that
// runs out of time fails at once: it is not tried again (the unit has had
// its time), and whatever part of an answer arrived before counts for
// nothing.
//
// A failure is noted here (state/last_error.h), where the pipe and the
// system's reason are known: the port not open, a transfer that failed or
// timed out, a unit that sent nothing.
#include <cstdio>

#include "platform/failure.h"
#include "transport/transfer_limits.h"
#include "transport/transport.h"

namespace device {
namespace {

// How a transfer's failure reads: out of time, or failed for the system's
// reason.
int TransferErrorCode(platform::TransferResult result) {
  return result == platform::TransferResult::kTimedOut ||
                 platform::LastFailure().kind == platform::FailureKind::kTimedOut
             ? VELMORA_ERROR_TIMED_OUT
             : VELMORA_ERROR_TRANSFER;
}

bool NotePortNotOpen() {
  NoteError(VELMORA_ERROR_PORT_NOT_OPEN, "the port is not open: call OpenUSBPort first");
  return false;
}

bool ReadPipe(platform::FileHandle handle, char pipeDigit, std::uint32_t pauseBefore, int count,
              std::uint8_t* buffer, std::uint32_t* bytesRead) {
  if (count <= 0 || buffer == nullptr || bytesRead == nullptr) {
    NoteError(VELMORA_ERROR_INTERNAL, "a read of pipe %c was asked for %d bytes", pipeDigit, count);
    return false;
  }
  if (handle == platform::kInvalidFile) return NotePortNotOpen();
  if (pauseBefore > 0) platform::Pause(pauseBefore);

  const std::uint32_t wanted = static_cast<std::uint32_t>(count);
  const std::uint32_t limit = TransferLimitMilliseconds(wanted);
  *bytesRead = 0;
  platform::TransferResult result = platform::ReadDeviceFile(handle, buffer, wanted, bytesRead, limit);
  if (result != platform::TransferResult::kTimedOut && *bytesRead == 0) {
    result = platform::ReadDeviceFile(handle, buffer, wanted, bytesRead, limit);
  }
  if (result == platform::TransferResult::kTimedOut) *bytesRead = 0;
  if (*bytesRead > 0) return true;
  char device[kDeviceNameTextBytes];
  DescribeDeviceName(device);
  if (result == platform::TransferResult::kDone) {
    NoteError(VELMORA_ERROR_TRANSFER, "pipe %c of %s delivered nothing (two reads of %d bytes)", pipeDigit,
              device, count);
  } else if (result == platform::TransferResult::kTimedOut) {
    NoteError(VELMORA_ERROR_TIMED_OUT, "reading pipe %c of %s: no answer within %u ms (%s)", pipeDigit,
              device, static_cast<unsigned>(limit), kTransferLimitVariable);
  } else {
    NoteError(TransferErrorCode(result), "reading pipe %c of %s failed: %s", pipeDigit, device,
              platform::LastFailureText());
  }
  return false;
}

}  // namespace

void DescribeDeviceName(char (&text)[kDeviceNameTextBytes]) {
  const char c = deviceState.port.deviceCharacter;
  std::snprintf(text, sizeof text, "\\\\.\\Usbscan%c", c != 0 ? c : '?');
}

bool SendCommand(int count, const std::uint8_t* bytes) {
  if (count <= 0 || bytes == nullptr) {
    NoteError(VELMORA_ERROR_INTERNAL, "a command of %d bytes was to be sent", count);
    return false;
  }
  if (deviceState.port.deviceHandle == platform::kInvalidFile) return NotePortNotOpen();

  const std::uint32_t wanted = static_cast<std::uint32_t>(count);
  const std::uint32_t limit = TransferLimitMilliseconds(wanted);
  std::uint32_t written = 0;
  const platform::TransferResult result =
      platform::WriteDeviceFile(deviceState.port.deviceHandle, bytes, wanted, &written, limit);
  if (result != platform::TransferResult::kDone || written != wanted) {
    char device[kDeviceNameTextBytes];
    DescribeDeviceName(device);
    if (result == platform::TransferResult::kTimedOut) {
      NoteError(VELMORA_ERROR_TIMED_OUT, "writing a command to %s: no answer within %u ms (%s)", device,
                static_cast<unsigned>(limit), kTransferLimitVariable);
    } else if (result == platform::TransferResult::kFailed) {
      NoteError(TransferErrorCode(result), "writing a command to %s failed: %s", device,
                platform::LastFailureText());
    } else {
      NoteError(VELMORA_ERROR_TRANSFER, "%s took %u of the %u command bytes", device,
                static_cast<unsigned>(written), static_cast<unsigned>(wanted));
    }
    return false;
  }
  platform::Pause(kCommandPauseMilliseconds);
  return true;
}

bool ReadStatusPipe(int count, std::uint8_t* buffer, std::uint32_t* bytesRead) {
  return ReadPipe(deviceState.port.statusPipeHandle, '2', 0, count, buffer, bytesRead);
}

bool ReadDataPipe(int count, std::uint8_t* buffer, std::uint32_t* bytesRead) {
  return ReadPipe(deviceState.port.dataPipeHandle, '3', kDataReadPauseMilliseconds, count, buffer, bytesRead);
}

}  // namespace device
