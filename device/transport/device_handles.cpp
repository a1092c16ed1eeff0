// Opening and closing the port's four handles. The unit is looked for under
// the still-image driver's device names "\\.\Usbscan" + one character, the
// twenty characters with the codes 0x30 to 0x43 (the digits, then ':' to
// 'C'), in that order; its pipes are the device name, a backslash and the
// pipe digit.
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
  return *slot != platform::kInvalidFile;
}

// Closes one slot if it holds a handle; the slot is marked closed only when
// the close succeeded.
bool CloseSlot(platform::FileHandle* slot) {
  if (*slot == platform::kInvalidFile) return true;
  if (!platform::CloseDeviceFile(*slot)) return false;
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
  char name[kDeviceNameBufferBytes];
  for (int i = 0; i < kDeviceNameCount; ++i) {
    BuildDeviceName(DeviceCharacter(i), name);
    deviceState.port.deviceHandle = platform::OpenDeviceFile(name);
    if (deviceState.port.deviceHandle != platform::kInvalidFile) break;
  }
  if (deviceState.port.deviceHandle == platform::kInvalidFile) return false;
  return OpenPipes(name);
}

bool OpenDeviceHandlesUnder(char deviceCharacter) {
  char name[kDeviceNameBufferBytes];
  BuildDeviceName(deviceCharacter, name);
  deviceState.port.deviceHandle = platform::OpenDeviceFile(name);
  if (deviceState.port.deviceHandle == platform::kInvalidFile) return false;
  return OpenPipes(name);
}

bool CloseDeviceHandles() {
  PortHandles& port = deviceState.port;
  return CloseSlot(&port.deviceHandle) && CloseSlot(&port.pipe1Handle) && CloseSlot(&port.statusPipeHandle) &&
         CloseSlot(&port.dataPipeHandle);
}

bool AnyDeviceHandleOpen() {
  const PortHandles& port = deviceState.port;
  return port.deviceHandle != platform::kInvalidFile || port.pipe1Handle != platform::kInvalidFile ||
         port.statusPipeHandle != platform::kInvalidFile || port.dataPipeHandle != platform::kInvalidFile;
}

}  // namespace device
