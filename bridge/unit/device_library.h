// The device library for the bridge: VelmoraDll loaded by its plain name
// and its four exports bound through the kit's one binder, as the demo and
// velmora-scan bind it; a failure is told in the demo's words.
#pragma once

#include <string>

#include "device_library_binding.h"

namespace bridge {

struct DeviceLibrary {
  void* handle = nullptr;
  devicebinding::DeviceFunctions functions{};
  bool bound = false;
};

// Loads and binds the library; false, with the reason (the demo's message)
// in *error and nothing held, when it cannot.
bool BindDeviceLibrary(DeviceLibrary* library, std::string* error);
void ReleaseDeviceLibrary(DeviceLibrary* library);

}  // namespace bridge
