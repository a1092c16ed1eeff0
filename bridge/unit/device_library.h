// The device library for the bridge: VelmoraDll loaded by its plain name
// and its four exports bound, through the demo's binder, so the bridge
// binds exactly as the demo does. This is the one place to change when the
// kit's binders become one.
#pragma once

#include <string>

#include "device_binding.h"

namespace bridge {

struct DeviceLibrary {
  void* handle = nullptr;
  demo::DeviceFunctions functions{};
  bool bound = false;
};

// Loads and binds the library; false, with the reason (the demo's message)
// in *error and nothing held, when it cannot.
bool BindDeviceLibrary(DeviceLibrary* library, std::string* error);
void ReleaseDeviceLibrary(DeviceLibrary* library);

}  // namespace bridge
