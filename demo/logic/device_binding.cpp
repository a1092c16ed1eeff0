// Binding of the device library's four entry points, with the message the
// operator sees for each step that can fail.
#include "device_binding.h"

#include "demo_texts.h"

namespace demo {
namespace {

template <typename Function>
bool FindEntryPoint(const LibraryLoader& loader, void* library, const char* name, Function* entry) {
  void* symbol = loader.findSymbol(library, name);
  if (!symbol) return false;
  *entry = reinterpret_cast<Function>(symbol);
  return true;
}

}  // namespace

BindingResult BindDeviceLibrary(const LibraryLoader& loader, void** library, DeviceFunctions* functions) {
  *library = loader.load(text::kDeviceLibraryFile);
  if (!*library) return BindingResult::kLibraryMissing;
  DeviceFunctions found{};
  if (!FindEntryPoint(loader, *library, "OpenUSBPort", &found.openUSBPort))
    return BindingResult::kOpenUSBPortMissing;
  if (!FindEntryPoint(loader, *library, "CloseUSBPort", &found.closeUSBPort))
    return BindingResult::kCloseUSBPortMissing;
  if (!FindEntryPoint(loader, *library, "QueryStatus", &found.queryStatus))
    return BindingResult::kQueryStatusMissing;
  if (!FindEntryPoint(loader, *library, "ReadPictureDataToBmp", &found.readPictureDataToBmp))
    return BindingResult::kReadPictureDataToBmpMissing;
  *functions = found;
  return BindingResult::kBound;
}

const char* BindingFailureMessage(BindingResult result) {
  switch (result) {
    case BindingResult::kBound:
      return nullptr;
    case BindingResult::kLibraryMissing:
      return text::kLoadLibraryFailed;
    case BindingResult::kOpenUSBPortMissing:
      return text::kLoadOpenUSBPortFailed;
    case BindingResult::kCloseUSBPortMissing:
      return text::kLoadCloseUSBPortFailed;
    case BindingResult::kQueryStatusMissing:
      return text::kLoadQueryStatusFailed;
    case BindingResult::kReadPictureDataToBmpMissing:
      return text::kLoadReadPictureFailed;
  }
  return nullptr;
}

}  // namespace demo
