// Where the libraries that the kit loads by plain name ("VelmoraDll.dll",
// "Scalio.dll", "Carvell.dll") are searched for.
//
// A program calls KeepCurrentDirectoryOutOfLibrarySearch once at start-up,
// before it loads anything, so that a stray library in the folder where
// pictures are written is never loaded in place of the kit's own; the
// program's own folder stays first. On Windows this is SetDllDirectoryW
// with an empty name, for the whole process. The Linux layer never looks
// in the current directory (posix/library_search.h), so there the call
// has nothing to change.
#pragma once

#include <string>

namespace platform {

void KeepCurrentDirectoryOutOfLibrarySearch();

// The file a plain library name stands for, as this platform spells it in
// messages: "Carvell.dll" on Windows, "libCarvell.so" on Linux.
std::string LibraryFileName(const std::string& name);

}  // namespace platform
