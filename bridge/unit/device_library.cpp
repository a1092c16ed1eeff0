// Binding the device library through the demo's binder, with the platform
// layer's loader: on Linux "VelmoraDll.dll" is libVelmoraDll.so beside the
// program (then the loader's default paths, never the current directory).
#include "unit/device_library.h"

#include "platform/platform.h"

namespace bridge {
namespace {

void* LoadByName(const char* fileName) { return platform::LoadLibraryByName(fileName); }
void* FindSymbol(void* library, const char* name) { return platform::FindLibrarySymbol(library, name); }
void Release(void* library) { platform::FreeLibraryHandle(library); }

constexpr demo::LibraryLoader kPlatformLoader = {LoadByName, FindSymbol, Release};

}  // namespace

bool BindDeviceLibrary(DeviceLibrary* library, std::string* error) {
  *library = DeviceLibrary{};
  const demo::BindingResult result =
      demo::BindDeviceLibrary(kPlatformLoader, &library->handle, &library->functions);
  if (result == demo::BindingResult::kBound) {
    library->bound = true;
    return true;
  }
  *error = demo::BindingFailureMessage(result);
  ReleaseDeviceLibrary(library);
  return false;
}

void ReleaseDeviceLibrary(DeviceLibrary* library) {
  if (library->handle != nullptr) kPlatformLoader.release(library->handle);
  *library = DeviceLibrary{};
}

}  // namespace bridge
