// Questions about file names that the libraries ask before they write.
#pragma once

namespace platform {

// True when something answers to the name: a file, a folder, a device
// node, or (on POSIX) a symbolic link, even a dangling one. Needs no
// memory and opens nothing, so the answer never depends on access rights
// or on the allocator.
bool NameExists(const char* path);

}  // namespace platform
