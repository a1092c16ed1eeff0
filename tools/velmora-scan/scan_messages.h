// What velmora-scan tells its user when a call into the device library
// fails: the library's own reason (VelmoraGetLastError) and what to do
// about it, in one line, with the exit status of its class.
#pragma once

#include <string>

#include "device_library_binding.h"

struct ScanFailure {
  std::string message;  // without the program's name
  int exitCode;
};

// After a call that returned 0. what: "opening the unit", "reading the
// card", ...; with a library that gives no reason, genericCause is said.
ScanFailure DescribeFailure(const devicebinding::DeviceFunctions& device, const std::string& what,
                            const std::string& genericCause);
