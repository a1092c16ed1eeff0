// The device library, loaded by its Windows name "VelmoraDll.dll" (on
// Linux libVelmoraDll.so beside the program) with its four exports bound.
#pragma once

#include "VelmoraDll.h"
#include "platform/platform.h"

struct DeviceLibrary {
  platform::LibraryHandle module = nullptr;
  OpenUSBPortFunction openUSBPort = nullptr;
  CloseUSBPortFunction closeUSBPort = nullptr;
  QueryStatusFunction queryStatus = nullptr;
  ReadPictureDataToBmpFunction readPictureDataToBmp = nullptr;
};

// False, with library released, when it cannot be loaded or lacks an export.
bool LoadDeviceLibrary(DeviceLibrary* library);
void FreeDeviceLibrary(DeviceLibrary* library);

// The demo's words for a state code, in English ("idle", "scanning", ...),
// or "unknown state".
const char* DescribeUnitState(int state);
