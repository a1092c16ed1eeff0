// Libraries on Linux: each candidate file of the library search
// (library_search_posix.cpp) handed to dlopen in turn, then dlsym and
// dlclose. A failure keeps the loader's own words in the failure record:
// a candidate that exists but does not load (a missing dependency, a
// wrong architecture) says so before "not found".
#include "posix/library_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "platform/failure.h"
#include "platform/library_search.h"
#include "platform/posix/library_search.h"

namespace platform {
namespace posix {

LibraryHandle LoadLibraryPosix(const char* name) {
  if (name == nullptr) return nullptr;
  std::string refusal;  // the loader's words for a file that exists
  for (const std::string& candidate : LibraryCandidates(name, RunningProgramFolder())) {
    if (void* library = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
    const char* why = dlerror();
    const bool isPath = candidate.find('/') != std::string::npos;
    if (refusal.empty() && why != nullptr && isPath && access(candidate.c_str(), F_OK) == 0) refusal = why;
  }
  const std::string file = LibraryFileName(name);
  if (!refusal.empty()) {
    NoteFailure(FailureKind::kOther, (file + " does not load: " + refusal).c_str());
  } else {
    NoteFailure(FailureKind::kNotFound,
                (file + " not found beside the program or in the loader's paths").c_str());
  }
  return nullptr;
}

void* FindSymbolPosix(LibraryHandle library, const char* symbol) {
  if (library == nullptr || symbol == nullptr) return nullptr;
  dlerror();
  void* found = dlsym(library, symbol);
  if (found == nullptr) NoteFailure(FailureKind::kNotFound, (std::string("no export ") + symbol).c_str());
  return found;
}

bool FreeLibraryPosix(LibraryHandle library) {
  if (library != nullptr && dlclose(library) == 0) return true;
  const char* why = library != nullptr ? dlerror() : nullptr;
  NoteFailure(FailureKind::kOther, why != nullptr ? why : "not a loaded library");
  return false;
}

}  // namespace posix
}  // namespace platform
