// The bridge's last error: what the most recent unit command (or the
// monitor) reports. The code is one of a small stable set that says which
// command failed and how, naming the export and what it returned; with a
// VelmoraDll that has VelmoraGetLastError the library's own reason comes
// with it (deviceError: its code, name and text, unit/device_error.h),
// read right after the failed call. An older VelmoraDll gives the code
// alone.
//
//   none                  the last command succeeded
//   library-missing       VelmoraDll could not be loaded or lacks an export
//   port-open-failed      OpenUSBPort returned 0: no unit answers, or the
//                         image libraries could not be loaded
//   port-close-failed     CloseUSBPort returned 0
//   port-closed           a scan was asked for while the port was closed
//   status-query-failed   two QueryStatus calls in a row returned 0: the
//                         monitor gave up and closed the port
//   unit-not-idle         ReadPictureDataToBmp returned 0 because the unit
//                         was not idle (the library's not-idle; without
//                         its reason, a status read after the call that
//                         is not idle); the state in `state`
//   scan-failed           ReadPictureDataToBmp returned 0 for any other
//                         reason: no card, no picture arrived, no card was
//                         found in it, a file could not be written
//   picture-unreadable    the library reported success but a file it wrote
//                         could not be read back as an 8-bit picture
#pragma once

#include <string>

namespace bridge {

struct LastError {
  std::string code = "none";
  std::string call;  // the export, e.g. "ReadPictureDataToBmp"; empty for none
  int result = -1;   // what it returned (0 or 1); -1 when no export was called
  int state = -1;    // the unit's state code when it was read for the error; -1 otherwise
  // The device library's reason: a VelmoraError, -1 when the library does
  // not tell (no VelmoraGetLastError, or no call failed); and its text.
  int deviceCode = -1;
  std::string deviceText;
};

// The HTTP status of a command's answer that failed with the error: the
// library's code's (unit/device_error.h), else 502.
int FailureHttpStatus(const LastError& error);

// English text for a code (the console has its own, in two languages).
const char* LastErrorText(const std::string& code);

// {"code":...,"text":...,"call":...,"result":...,"state":...,
//  "deviceError":{"code":7,"name":"not-ready","text":"..."}} (call, result,
// state and deviceError only when known).
std::string LastErrorJson(const LastError& error);

}  // namespace bridge
