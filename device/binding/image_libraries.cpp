// Image library binding (see image_libraries.h).
#include "binding/image_libraries.h"

namespace device {
namespace {

constexpr char kScalioFileName[] = "Scalio.dll";
constexpr char kCarvellFileName[] = "Carvell.dll";
constexpr char kScalioFileModeName[] = "ScalioFileMode";
constexpr char kCarvellExName[] = "CarvellEx";
constexpr char kCarvellName[] = "Carvell";

template <typename Function>
Function FindFunction(platform::LibraryHandle module, const char* name) {
  return reinterpret_cast<Function>(platform::FindLibrarySymbol(module, name));
}

// Frees a module on a failure path of the binding; its handle is null
// afterwards whatever the free reports, so it is never freed twice.
void FreeModuleAfterFailure(platform::LibraryHandle* module) {
  platform::FreeLibraryHandle(*module);
  *module = nullptr;
}

void ForgetScalioFunctions() { deviceState.imageLibraries.scalioFileMode = nullptr; }

void ForgetCarvellFunctions() {
  deviceState.imageLibraries.carvellEx = nullptr;
  deviceState.imageLibraries.carvell = nullptr;
}

bool FailBinding(bool carvellLoaded) {
  FreeModuleAfterFailure(&deviceState.imageLibraries.scalioModule);
  ForgetScalioFunctions();
  if (carvellLoaded) FreeModuleAfterFailure(&deviceState.imageLibraries.carvellModule);
  ForgetCarvellFunctions();
  return false;
}

}  // namespace

bool BindImageLibraries() {
  ImageLibraryBinding& b = deviceState.imageLibraries;
  b.scalioModule = platform::LoadLibraryByName(kScalioFileName);
  if (b.scalioModule == nullptr) return false;
  b.scalioFileMode = FindFunction<ScalioFileModeFunction>(b.scalioModule, kScalioFileModeName);
  if (b.scalioFileMode == nullptr) return FailBinding(false);

  b.carvellModule = platform::LoadLibraryByName(kCarvellFileName);
  if (b.carvellModule == nullptr) return FailBinding(false);
  b.carvellEx = FindFunction<CarvellExFunction>(b.carvellModule, kCarvellExName);
  if (b.carvellEx == nullptr) return FailBinding(true);
  b.carvell = FindFunction<CarvellFunction>(b.carvellModule, kCarvellName);
  if (b.carvell == nullptr) return FailBinding(true);
  return true;
}

bool ReleaseImageLibraries() {
  ImageLibraryBinding& b = deviceState.imageLibraries;
  if (b.scalioModule != nullptr) {
    if (!platform::FreeLibraryHandle(b.scalioModule)) return false;
    b.scalioModule = nullptr;
    ForgetScalioFunctions();
  }
  if (b.carvellModule != nullptr) {
    if (!platform::FreeLibraryHandle(b.carvellModule)) return false;
    b.carvellModule = nullptr;
    ForgetCarvellFunctions();
  }
  return true;
}

}  // namespace device
