// Opening and closing the port's four handles. The unit is looked for under
// the still-image driver's device names "\\.\Usbscan" + one character, the
// twenty characters with the codes 0x30 to 0x43 (the digits, then ':' to
// 'C'), in that order; its pipes are the device name, a backslash and the
// pipe digit.
//
// When no name opens, the reason says whether a unit was found held by
// another program (a name that exists but is taken, share mode 0) or none
// answers at all, with the system's words for the first name.
#include <cstring>

#include "platform/failure.h"
#include "transport/transport.h"

namespace device {
namespace {

constexpr char kDeviceNamePrefix[] = "\\\\.\\Usbscan";  // the 11 characters \\.\Usbscan
constexpr int kDeviceCharacterPosition = 11;
constexpr int kPipeSeparatorPosition = 12;
constexpr int kPipeDigitPosition = 13;
constexpr int kFirstDeviceCharacter = 0x30;

static_assert(sizeof(kDeviceNamePrefix) - 1 == kDeviceCharacterPosition,
              "prefix must end before the character");

bool OpenPipe(char* name, char pipeDigit, platform::FileHandle* slot) {
  name[kPipeSeparatorPosition] = '\\';
  name[kPipeDigitPosition] = pipeDigit;
  name[kPipeDigitPosition + 1] = '\0';
  *slot = platform::OpenDeviceFile(name);
  if (*slot != platform::kInvalidFile) return true;
  if (platform::LastFailure().kind == platform::FailureKind::kBusy) {
    NoteError(VELMORA_ERROR_UNIT_BUSY, "%s is held by another program (%s): close it and try again", name,
              platform::LastFailureText());
  } else {
    NoteError(VELMORA_ERROR_PIPE_NOT_OPENED, "the unit was found but %s did not open: %s", name,
              platform::LastFailureText());
  }
  return false;
}

// What the search of the twenty names saw, for the message when none
// opened.
struct SearchFindings {
  char busyCharacter = 0;                         // the first name held by another program
  char firstReason[platform::kFailureTextBytes];  // the system's words for the first name
};

void NoteNoUnit(const SearchFindings& findings) {
  if (findings.busyCharacter != 0) {
    NoteError(VELMORA_ERROR_UNIT_BUSY,
              "a unit was found at \\\\.\\Usbscan%c but another program holds it (share mode 0): close that "
              "program (another copy of the demo, velmora-scan or the bridge) and try again",
              findings.busyCharacter);
    return;
  }
  NoteError(VELMORA_ERROR_NO_UNIT,
            "no unit answers under \\\\.\\Usbscan0 to \\\\.\\UsbscanC: is it plugged in and switched "
            "on? (\\\\.\\Usbscan0: %s)",
            findings.firstReason);
}

// Closes one slot if it holds a handle; the slot is marked closed only when
// the close succeeded.
bool CloseSlot(platform::FileHandle* slot, const char* what) {
  if (*slot == platform::kInvalidFile) return true;
  if (!platform::CloseDeviceFile(*slot)) {
    char device[kDeviceNameTextBytes];
    DescribeDeviceName(device);
    NoteError(VELMORA_ERROR_CLOSE_FAILED, "closing %s of %s failed: %s", what, device,
              platform::LastFailureText());
    return false;
  }
  *slot = platform::kInvalidFile;
  return true;
}

bool OpenPipes(char* name) {
  return OpenPipe(name, '1', &deviceState.port.pipe1Handle) &&
         OpenPipe(name, '2', &deviceState.port.statusPipeHandle) &&
         OpenPipe(name, '3', &deviceState.port.dataPipeHandle);
}

}  // namespace

char DeviceCharacter(int index) { return static_cast<char>(kFirstDeviceCharacter + index); }

void BuildDeviceName(char deviceCharacter, char (&name)[kDeviceNameBufferBytes]) {
  for (char& c : name) c = '\0';
  for (int i = 0; i < kDeviceCharacterPosition; ++i) name[i] = kDeviceNamePrefix[i];
  name[kDeviceCharacterPosition] = deviceCharacter;
}

bool OpenDeviceHandles() {
  PortHandles& port = deviceState.port;
  char name[kDeviceNameBufferBytes];
  SearchFindings findings;
  findings.firstReason[0] = '\0';
  for (int i = 0; i < kDeviceNameCount; ++i) {
    const char character = DeviceCharacter(i);
    BuildDeviceName(character, name);
    port.deviceHandle = platform::OpenDeviceFile(name);
    if (port.deviceHandle != platform::kInvalidFile) {
      port.deviceCharacter = character;
      break;
    }
    if (i == 0) std::strcpy(findings.firstReason, platform::LastFailureText());
    if (findings.busyCharacter == 0 && platform::LastFailure().kind == platform::FailureKind::kBusy) {
      findings.busyCharacter = character;
    }
  }
  if (port.deviceHandle == platform::kInvalidFile) {
    NoteNoUnit(findings);
    return false;
  }
  return OpenPipes(name);
}

bool OpenDeviceHandlesUnder(char deviceCharacter) {
  char name[kDeviceNameBufferBytes];
  BuildDeviceName(deviceCharacter, name);
  deviceState.port.deviceHandle = platform::OpenDeviceFile(name);
  if (deviceState.port.deviceHandle == platform::kInvalidFile) {
    if (platform::LastFailure().kind == platform::FailureKind::kBusy) {
      NoteError(VELMORA_ERROR_UNIT_BUSY, "%s is held by another program (%s): close it and try again", name,
                platform::LastFailureText());
    } else {
      NoteError(VELMORA_ERROR_NO_UNIT, "no unit answers at %s: %s", name, platform::LastFailureText());
    }
    return false;
  }
  deviceState.port.deviceCharacter = deviceCharacter;
  return OpenPipes(name);
}

bool CloseDeviceHandles() {
  PortHandles& port = deviceState.port;
  const bool closed = CloseSlot(&port.deviceHandle, "the device") && CloseSlot(&port.pipe1Handle, "pipe 1") &&
                      CloseSlot(&port.statusPipeHandle, "pipe 2") &&
                      CloseSlot(&port.dataPipeHandle, "pipe 3");
  if (closed) port.deviceCharacter = 0;
  return closed;
}

bool AnyDeviceHandleOpen() {
  const PortHandles& port = deviceState.port;
  return port.deviceHandle != platform::kInvalidFile || port.pipe1Handle != platform::kInvalidFile ||
         port.statusPipeHandle != platform::kInvalidFile || port.dataPipeHandle != platform::kInvalidFile;
}

}  // namespace device
