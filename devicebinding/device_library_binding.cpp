// The binding of the device library (see device_library_binding.h).
#include "device_library_binding.h"

#include "platform/platform.h"

namespace devicebinding {
namespace {

constexpr int kLastErrorTextBytes = 512;  // the library's texts are shorter

void* LoadByPlatform(const char* fileName) { return platform::LoadLibraryByName(fileName); }
void* FindByPlatform(void* library, const char* name) { return platform::FindLibrarySymbol(library, name); }
void ReleaseByPlatform(void* library) { platform::FreeLibraryHandle(library); }

// The three wrappers above give the platform calls the exact signatures of the loader's fields, so
// their addresses can be stored here.
const LibraryLoader kPlatformLoader = {LoadByPlatform, FindByPlatform, ReleaseByPlatform};

// Function is deduced from the field that entry points to, so the cast always yields that field's
// own pointer type. A name that is not found leaves *entry as it was.
template <typename Function>
bool FindEntryPoint(const LibraryLoader& loader, void* library, const char* name, Function* entry) {
  void* symbol = loader.findSymbol(library, name);
  if (symbol == nullptr) return false;
  *entry = reinterpret_cast<Function>(symbol);
  return true;
}

}  // namespace

const LibraryLoader& PlatformLibraryLoader() { return kPlatformLoader; }

// *library is overwritten without being released, so a handle still held there must go through
// ReleaseDeviceLibrary first.
BindingResult BindDeviceLibrary(const LibraryLoader& loader, void** library, DeviceFunctions* functions) {
  *library = loader.load(kDeviceLibraryFile);
  if (*library == nullptr) return BindingResult::kLibraryMissing;
  // Look-ups fill this zeroed local, so a failure halfway, say at QueryStatus, leaves the caller's
  // table untouched.
  DeviceFunctions found{};
  if (!FindEntryPoint(loader, *library, "OpenUSBPort", &found.openUSBPort)) {
    return BindingResult::kOpenUSBPortMissing;
  }
  if (!FindEntryPoint(loader, *library, "CloseUSBPort", &found.closeUSBPort)) {
    return BindingResult::kCloseUSBPortMissing;
  }
  if (!FindEntryPoint(loader, *library, "QueryStatus", &found.queryStatus)) {
    return BindingResult::kQueryStatusMissing;
  }
  if (!FindEntryPoint(loader, *library, "ReadPictureDataToBmp", &found.readPictureDataToBmp)) {
    return BindingResult::kReadPictureDataToBmpMissing;
  }
  // The result is ignored: without the export the field stays null from the initialisation above,
  // which ReadDeviceLastError tests for.
  FindEntryPoint(loader, *library, "VelmoraGetLastError", &found.getLastError);  // optional
  *functions = found;
  return BindingResult::kBound;
}

bool ReadDeviceLastError(const DeviceFunctions& functions, int* code, std::string* text) {
  if (functions.getLastError == nullptr) return false;
  // Starting as an empty string keeps the copy into *text well defined even if the call writes
  // nothing.
  char buffer[kLastErrorTextBytes] = "";
  *code = functions.getLastError(buffer, static_cast<int>(sizeof buffer));
  *text = buffer;
  return true;
}

// Needs the loader that loaded the library. The pointers are cleared because they lead into the
// freed library; a second call finds null and releases nothing.
void ReleaseDeviceLibrary(const LibraryLoader& loader, void** library, DeviceFunctions* functions) {
  if (*library != nullptr) loader.release(*library);
  *library = nullptr;
  *functions = DeviceFunctions{};
}

}  // namespace devicebinding
