// Image library binding (see image_libraries.h). Each failure is noted
// with the library's file name as this platform spells it (Carvell.dll,
// libCarvell.so) and the loader's reason.
#include "binding/image_libraries.h"

#include <string>

#include "platform/failure.h"
#include "platform/library_search.h"

namespace device {
namespace {

constexpr char kScalioFileName[] = "Scalio.dll";
constexpr char kCarvellFileName[] = "Carvell.dll";
constexpr char kScalioFileModeName[] = "ScalioFileMode";
constexpr char kCarvellExName[] = "CarvellEx";
constexpr char kCarvellName[] = "Carvell";
constexpr char kCarvellGetLastErrorName[] = "CarvellGetLastError";

platform::LibraryHandle LoadImageLibrary(const char* fileName) {
  platform::LibraryHandle module = platform::LoadLibraryByName(fileName);
  if (module == nullptr) {
    NoteError(VELMORA_ERROR_LIBRARY_MISSING, "cannot load %s: %s",
              platform::LibraryFileName(fileName).c_str(), platform::LastFailureText());
  }
  return module;
}

template <typename Function>
Function FindOptionalFunction(platform::LibraryHandle module, const char* name) {
  return reinterpret_cast<Function>(platform::FindLibrarySymbol(module, name));
}

template <typename Function>
Function FindFunction(platform::LibraryHandle module, const char* fileName, const char* name) {
  Function found = FindOptionalFunction<Function>(module, name);
  if (found == nullptr) {
    NoteError(VELMORA_ERROR_LIBRARY_EXPORT, "%s has no export %s: it is not the kit's own, or too old",
              platform::LibraryFileName(fileName).c_str(), name);
  }
  return found;
}

bool FreeModule(platform::LibraryHandle module, const char* fileName) {
  if (platform::FreeLibraryHandle(module)) return true;
  NoteError(VELMORA_ERROR_CLOSE_FAILED, "releasing %s failed: %s",
            platform::LibraryFileName(fileName).c_str(), platform::LastFailureText());
  return false;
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
  deviceState.imageLibraries.carvellGetLastError = nullptr;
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
  b.scalioModule = LoadImageLibrary(kScalioFileName);
  if (b.scalioModule == nullptr) return false;
  b.scalioFileMode =
      FindFunction<ScalioFileModeFunction>(b.scalioModule, kScalioFileName, kScalioFileModeName);
  if (b.scalioFileMode == nullptr) return FailBinding(false);

  b.carvellModule = LoadImageLibrary(kCarvellFileName);
  if (b.carvellModule == nullptr) return FailBinding(false);
  b.carvellEx = FindFunction<CarvellExFunction>(b.carvellModule, kCarvellFileName, kCarvellExName);
  if (b.carvellEx == nullptr) return FailBinding(true);
  b.carvell = FindFunction<CarvellFunction>(b.carvellModule, kCarvellFileName, kCarvellName);
  if (b.carvell == nullptr) return FailBinding(true);
  // Older Carvells lack it: the binding holds without it, and a picture
  // without a card is then reported without the stage that failed.
  b.carvellGetLastError =
      FindOptionalFunction<CarvellGetLastErrorFunction>(b.carvellModule, kCarvellGetLastErrorName);
  return true;
}

bool ReleaseImageLibraries() {
  ImageLibraryBinding& b = deviceState.imageLibraries;
  if (b.scalioModule != nullptr) {
    if (!FreeModule(b.scalioModule, kScalioFileName)) return false;
    b.scalioModule = nullptr;
    ForgetScalioFunctions();
  }
  if (b.carvellModule != nullptr) {
    if (!FreeModule(b.carvellModule, kCarvellFileName)) return false;
    b.carvellModule = nullptr;
    ForgetCarvellFunctions();
  }
  return true;
}

}  // namespace device
