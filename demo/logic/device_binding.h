// The run-time binding of the device library: the four entry points the
// demo calls, looked up by name in a library loaded by plain file name.
#pragma once

#include "VelmoraDll.h"

namespace demo {

struct DeviceFunctions {
  OpenUSBPortFunction openUSBPort;
  CloseUSBPortFunction closeUSBPort;
  QueryStatusFunction queryStatus;
  ReadPictureDataToBmpFunction readPictureDataToBmp;
};

// How a library is loaded, searched and freed on this platform (on Windows
// LoadLibrary, GetProcAddress, FreeLibrary). Every field is mandatory.
struct LibraryLoader {
  void* (*load)(const char* fileName);
  void* (*findSymbol)(void* library, const char* name);
  void (*release)(void* library);
};

// The step at which binding stopped, in the order they are tried.
enum class BindingResult {
  kBound,
  kLibraryMissing,
  kOpenUSBPortMissing,
  kCloseUSBPortMissing,
  kQueryStatusMissing,
  kReadPictureDataToBmpMissing,
};

// Loads VelmoraDll.dll and looks up OpenUSBPort, CloseUSBPort, QueryStatus
// and ReadPictureDataToBmp in this order, stopping at the first failure.
// *library receives the loaded library (also when a look-up fails, so the
// caller can free it); *functions is filled only on kBound.
BindingResult BindDeviceLibrary(const LibraryLoader& loader, void** library, DeviceFunctions* functions);

// The message shown for a failed step; nullptr for kBound.
const char* BindingFailureMessage(BindingResult result);

}  // namespace demo
