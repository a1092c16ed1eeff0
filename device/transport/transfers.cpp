// The three transfer routines. Every command leaves through SendCommand and
// is followed by a 200 ms pause; the two pipe reads are one routine on two
// handles, the data pipe's with a 200 ms pause first. A read that delivers
// nothing is tried once more at once; what counts is the number of bytes
// delivered, not the read call's own result.
//
// A failure is noted here (state/last_error.h), where the pipe and the
// system's reason are known: the port not open, a transfer that failed or
// timed out, a unit that sent nothing.
#include <cstdio>

#include "platform/failure.h"
#include "transport/transport.h"

namespace device {
namespace {

// How a transfer's failure reads: the system's reason, or what the unit
// did when the system reported none.
int TransferErrorCode() {
  return platform::LastFailure().kind == platform::FailureKind::kTimedOut ? VELMORA_ERROR_TIMED_OUT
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
  *bytesRead = 0;
  bool called = platform::ReadDeviceFile(handle, buffer, wanted, bytesRead);
  if (*bytesRead == 0) {
    called = platform::ReadDeviceFile(handle, buffer, wanted, bytesRead);
  }
  if (*bytesRead > 0) return true;
  char device[kDeviceNameTextBytes];
  DescribeDeviceName(device);
  if (called) {
    NoteError(VELMORA_ERROR_TRANSFER, "pipe %c of %s delivered nothing (two reads of %d bytes)", pipeDigit,
              device, count);
  } else {
    NoteError(TransferErrorCode(), "reading pipe %c of %s failed: %s", pipeDigit, device,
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
  std::uint32_t written = 0;
  const bool called = platform::WriteDeviceFile(deviceState.port.deviceHandle, bytes, wanted, &written);
  if (!called || written != wanted) {
    char device[kDeviceNameTextBytes];
    DescribeDeviceName(device);
    if (!called) {
      NoteError(TransferErrorCode(), "writing a command to %s failed: %s", device,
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
