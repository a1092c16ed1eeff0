// Loading the device library by name (see device_library.h).
#include "device_library.h"

namespace {

// Binds the device library all or nothing: LoadDeviceLibrary fills the struct with the module and
// its four functions, or leaves it empty and returns false. FreeDeviceLibrary serves both the
// failed load and the normal end. The bound pointers are valid only until that call.
constexpr char kDeviceLibraryName[] = "VelmoraDll.dll";

template <typename Function>
Function Bind(platform::LibraryHandle module, const char* name) {
  // The cast is unchecked, so the Function type given must match the export's real signature.
  return reinterpret_cast<Function>(platform::FindLibrarySymbol(module, name));
}

}  // namespace

bool LoadDeviceLibrary(DeviceLibrary* library) {
  *library = DeviceLibrary{};
  library->module = platform::LoadLibraryByName(kDeviceLibraryName);
  if (library->module == nullptr) return false;
  library->openUSBPort = Bind<OpenUSBPortFunction>(library->module, "OpenUSBPort");
  library->closeUSBPort = Bind<CloseUSBPortFunction>(library->module, "CloseUSBPort");
  library->queryStatus = Bind<QueryStatusFunction>(library->module, "QueryStatus");
  library->readPictureDataToBmp = Bind<ReadPictureDataToBmpFunction>(library->module, "ReadPictureDataToBmp");
  if (library->openUSBPort && library->closeUSBPort && library->queryStatus &&
      library->readPictureDataToBmp) {
    return true;
  }
  // A partly bound library is unloaded here, so callers need not clean up after false.
  FreeDeviceLibrary(library);
  return false;
}

void FreeDeviceLibrary(DeviceLibrary* library) {
  // Resetting the struct afterwards makes a second call do nothing.
  if (library->module != nullptr) platform::FreeLibraryHandle(library->module);
  *library = DeviceLibrary{};
}

const char* DescribeUnitState(int state) {
  // Codes match exactly: 32 is "scanning", while 33 falls to the default.
  switch (state) {
    case 0:
      return "idle";
    case 16:
      return "automatic positioning";
    case 32:
      return "scanning";
    case 48:
      return "scan sensor calibration";
    case 80:
      return "printing";
    case 96:
      return "feeding a label";
    case 112:
      return "feeding for printing";
    case 128:
      return "feeding for scanning";
    case 240:
      return "error";
    default:
      return "unknown state";
  }
}
