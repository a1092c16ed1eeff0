// The user's private folder and files, for a program of the kit that keeps
// secrets on disk (an access token, copies of identity cards): where they
// go, and folders and files that only the user can open. (Keeping such a
// folder out of the library search is platform/library_search.h.)
//
// Paths are UTF-8. The user folder is the per-user runtime folder on Linux
// (posix/runtime_folder.h: $XDG_RUNTIME_DIR/velmora or /tmp/velmora-<uid>,
// 0700, refused when others could write there) and %LOCALAPPDATA%\Velmora
// on Windows (the profile's local folder, whose access list admits only the
// user, the system and administrators; what is made inside inherits it).
#pragma once

#include <string>

namespace platform {

// Creates the user folder if missing; on success *path holds it.
bool PrepareUserFolder(std::string* path);

// Creates a new folder only the user can open (0700 on Linux); false when
// the name exists already or the folder cannot be made.
bool CreatePrivateFolder(const std::string& path);

// Writes text into a file only the user can read (0600 on Linux), made
// anew: a file or link of that name is removed first, never followed.
bool WritePrivateFile(const std::string& path, const std::string& text);

// Every file and folder this process makes from now on is for the user
// alone (umask 077 on Linux; on Windows new files inherit their folder's
// access list, which in the user folder admits only the user).
void RestrictNewFilesToUser();

}  // namespace platform
