// The connection layer of the device library: the three transfer routines
// every exchange goes through, and the open and close steps of the port.
// The four handles through which the unit is reached are the port field
// of the library's state record (state/device_state.h).
//
// None of these routines takes the library's lock: the exports take it once
// for their whole exchange (device/exports/export_lock.h), and everything
// called under it uses these routines directly. Since every transfer has a
// time limit, an export holds the lock for a bounded time, and a call on
// another thread waits at most that long. The port cannot be closed while
// a call waits for the unit: CloseUSBPort takes the same lock, so it runs
// once the waiting call has given up.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "state/device_state.h"

namespace device {

constexpr std::uint32_t kCommandPauseMilliseconds = 200;   // after every command
constexpr std::uint32_t kDataReadPauseMilliseconds = 200;  // before every data pipe read

// Writes count bytes to the device; false when count is not positive, the
// device is closed, or the write fails, is short or runs out of time
// (transfer_limits.h). Pauses 200 ms after a successful write.
bool SendCommand(int count, const std::uint8_t* bytes);

// Reads up to count bytes from pipe 2 (status) or pipe 3 (data; after a
// 200 ms pause). A read that delivers nothing is tried once more. True when
// the last attempt delivered at least one byte; *bytesRead receives the
// count. A short read is a success: the callers zero their buffers first.
// A read that runs out of time (transfer_limits.h) is false at once, with
// *bytesRead 0 and no second attempt. Every false has its reason noted
// (state/last_error.h).
bool ReadStatusPipe(int count, std::uint8_t* buffer, std::uint32_t* bytesRead);
bool ReadDataPipe(int count, std::uint8_t* buffer, std::uint32_t* bytesRead);

// The driver's device names: "\\.\Usbscan" followed by one of twenty
// characters, index 0 to 19 giving the codes 0x30 to 0x43 (the digits,
// then ':' to 'C'), the order in which the unit is looked for.
constexpr int kDeviceNameCount = 20;
constexpr int kDeviceNameBufferBytes = 24;
char DeviceCharacter(int index);
// The device name of one character, zero-terminated.
void BuildDeviceName(char deviceCharacter, char (&name)[kDeviceNameBufferBytes]);

// Finds the unit among the driver's twenty device names and opens its
// three pipes. On a pipe that does not open it returns false and leaves the
// handles opened before it in their slots.
bool OpenDeviceHandles();

// The same for the unit under one device character only (a caller that
// lists the units and opens the one asked for).
bool OpenDeviceHandlesUnder(char deviceCharacter);

// Closes every open slot in the order device, pipe 1, 2, 3 and marks each
// closed as soon as its close succeeded. True when nothing was open or all
// closes succeeded; false at the first failed close, which leaves that slot
// and the later ones as they were.
bool CloseDeviceHandles();

// True when any of the four slots holds a handle.
bool AnyDeviceHandleOpen();

// "\\.\Usbscan0": the name of the open unit, for messages ('?' when closed).
constexpr int kDeviceNameTextBytes = 16;
void DescribeDeviceName(char (&text)[kDeviceNameTextBytes]);

}  // namespace device
