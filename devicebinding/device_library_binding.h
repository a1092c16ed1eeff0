// The run-time binding of the device library, for the programs that call
// it: VelmoraDll.dll loaded by its plain file name and OpenUSBPort,
// CloseUSBPort, QueryStatus and ReadPictureDataToBmp looked up by name, in
// this order, stopping at the first step that fails. The caller says what
// a failure means to its user (the demo's message box, velmora-scan's
// message on standard error).
//
// VelmoraGetLastError is looked up last and is optional: a VelmoraDll
// without it (an older build that an integrator still ships) binds and
// works exactly as before, and its failures come without a reason.
//
// The library is searched for as platform/platform.h describes (on Linux
// libVelmoraDll.so, in the program's folder first); each program keeps
// the current directory out of the search at start-up
// (platform/library_search.h).
#pragma once

#include <string>

#include "VelmoraDll.h"

namespace devicebinding {

constexpr char kDeviceLibraryFile[] = "VelmoraDll.dll";

struct DeviceFunctions {
  OpenUSBPortFunction openUSBPort;
  CloseUSBPortFunction closeUSBPort;
  QueryStatusFunction queryStatus;
  ReadPictureDataToBmpFunction readPictureDataToBmp;
  VelmoraGetLastErrorFunction getLastError;  // null when the library lacks it
};

// How a library is loaded, searched and freed. Every field is mandatory.
// Tests bind scripted stand-ins through a loader of their own.
struct LibraryLoader {
  void* (*load)(const char* fileName);
  void* (*findSymbol)(void* library, const char* name);
  void (*release)(void* library);
};

// The platform layer's loader: platform::LoadLibraryByName,
// FindLibrarySymbol and FreeLibraryHandle.
const LibraryLoader& PlatformLibraryLoader();

// The step at which binding stopped, in the order they are tried.
enum class BindingResult {
  kBound,
  kLibraryMissing,
  kOpenUSBPortMissing,
  kCloseUSBPortMissing,
  kQueryStatusMissing,
  kReadPictureDataToBmpMissing,
};

// Loads kDeviceLibraryFile and looks up the four exports. *library
// receives the loaded library (also when a look-up fails, so that it is
// released with ReleaseDeviceLibrary); *functions is filled only on
// kBound.
BindingResult BindDeviceLibrary(const LibraryLoader& loader, void** library, DeviceFunctions* functions);

// Frees *library if it is loaded; afterwards *library is null and
// *functions all null.
void ReleaseDeviceLibrary(const LibraryLoader& loader, void** library, DeviceFunctions* functions);

// Why the last call failed, from VelmoraGetLastError: the code, and the
// text in *text. False (code and text untouched) when the library has no
// such export.
bool ReadDeviceLastError(const DeviceFunctions& functions, int* code, std::string* text);

}  // namespace devicebinding
