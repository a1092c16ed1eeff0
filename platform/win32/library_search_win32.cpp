// The library search on Windows (see platform/library_search.h). Two
// settings, each of which takes the current directory out of the search:
//
//   SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)  the
//       program's folder, the system folder and nothing else, where the
//       system has the call (looked up at run time: Windows 7 has it only
//       with an update, and a missing import would stop the program from
//       starting at all);
//   SetDllDirectoryW(L"")  the documented way for every Windows version,
//       which Wine does not honour (it keeps the current directory).
#include "platform/library_search.h"

#include <windows.h>

namespace platform {
namespace {

using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD flags);

// LOAD_LIBRARY_SEARCH_DEFAULT_DIRS, which older SDK headers lack.
constexpr DWORD kSearchDefaultDirectories = 0x00001000;

void SearchDefaultDirectoriesOnly() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return;
  auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
  if (setDefault != nullptr) setDefault(kSearchDefaultDirectories);
}

}  // namespace

std::string LibraryFileName(const std::string& name) { return name; }

void KeepCurrentDirectoryOutOfLibrarySearch() {
  SearchDefaultDirectoriesOnly();
  SetDllDirectoryW(L"");
}

}  // namespace platform
