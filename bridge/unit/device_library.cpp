// Binding the device library through the kit's one binder, with the
// platform layer's loader: on Linux "VelmoraDll.dll" is libVelmoraDll.so
// beside the program (then the loader's default paths, never the current
// directory).
#include "unit/device_library.h"

#include "binding_messages.h"

namespace bridge {

bool BindDeviceLibrary(DeviceLibrary* library, std::string* error) {
  *library = DeviceLibrary{};
  const devicebinding::BindingResult result = devicebinding::BindDeviceLibrary(
      devicebinding::PlatformLibraryLoader(), &library->handle, &library->functions);
  if (result == devicebinding::BindingResult::kBound) {
    library->bound = true;
    return true;
  }
  *error = demo::BindingFailureMessage(result);
  ReleaseDeviceLibrary(library);
  return false;
}

void ReleaseDeviceLibrary(DeviceLibrary* library) {
  devicebinding::ReleaseDeviceLibrary(devicebinding::PlatformLibraryLoader(), &library->handle,
                                      &library->functions);
  *library = DeviceLibrary{};
}

}  // namespace bridge
