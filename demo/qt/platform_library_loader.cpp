// PlatformLibraryLoader: LoadLibraryByName, FindLibrarySymbol and
// FreeLibraryHandle of the platform layer.
#include "platform_library_loader.h"

#include "platform/platform.h"

namespace demo_qt {
namespace {

void* Load(const char* fileName) { return platform::LoadLibraryByName(fileName); }
void* FindSymbol(void* library, const char* name) { return platform::FindLibrarySymbol(library, name); }
void Release(void* library) { platform::FreeLibraryHandle(library); }

const demo::LibraryLoader kLoader = {Load, FindSymbol, Release};

}  // namespace

const demo::LibraryLoader& PlatformLibraryLoader() { return kLoader; }

}  // namespace demo_qt
