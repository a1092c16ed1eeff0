// The current directory out of the library search (see library_search.h).
// Windows searches it by default; the Linux stand-in never does.
#include "library_search.h"

#if defined(_WIN32)
#include <windows.h>
#endif

void KeepCurrentDirectoryOutOfLibrarySearch() {
#if defined(_WIN32)
  SetDllDirectoryW(L"");
#endif
}
