// Libraries on Linux: each candidate file of the library search
// (library_search_posix.cpp) handed to dlopen in turn, then dlsym and
// dlclose.
#include "posix/library_loader.h"

#include <dlfcn.h>

#include "platform/posix/library_search.h"

namespace platform {
namespace posix {

LibraryHandle LoadLibraryPosix(const char* name) {
  if (name == nullptr) return nullptr;
  for (const std::string& candidate : LibraryCandidates(name, RunningProgramFolder())) {
    if (void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
  }
  return nullptr;
}

void* FindSymbolPosix(LibraryHandle library, const char* symbol) {
  if (library == nullptr || symbol == nullptr) return nullptr;
  return dlsym(library, symbol);
}

bool FreeLibraryPosix(LibraryHandle library) { return library != nullptr && dlclose(library) == 0; }

}  // namespace posix
}  // namespace platform
