// The operating-system steps of a file replacement (file_replacement.h),
// one implementation a system: posix/file_replacement_posix.cpp and
// win32/file_replacement_win32.cpp. The order of the steps, the temporary
// name and the clean-up are common (file_replacement.cpp).
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {
namespace replacement {

enum class NameKind {
  kFree,     // nothing is known to answer to the name
  kFile,     // a plain file that this process may write
  kLink,     // a symbolic link (replaced, never followed)
  kRefused,  // a folder, pipe, device, socket, or a read-only file
};

struct NameFacts {
  NameKind kind = NameKind::kFree;
  std::uint32_t permissionBits = 0;  // POSIX: the mode bits of a kFile, for its successor
  const char* refusal = nullptr;     // kRefused: what is there, in words
};

// Each step that fails says why in the platform's failure record
// (platform/failure.h); a refused name's words are the common code's to
// note.

// Looks at the name without opening it.
NameFacts ExamineName(const char* path);

// Creates name as a new file for writing, never through a link, with the
// permission bits of the file it will replace when there is one. On
// failure kInvalidFile, and *taken tells whether the name was in use.
FileHandle CreateExclusively(const char* name, const NameFacts& replaced, bool* taken);

// Flushes the file's data to the disk, then closes it; false when either
// fails. The handle is closed in every case.
bool FlushAndClose(FileHandle file);
void CloseQuietly(FileHandle file);

// Renames from over to, replacing whatever has that name.
bool RenameOver(const char* from, const char* to);
void RemoveQuietly(const char* name);

// A number that differs between processes, for temporary names.
std::uint32_t ProcessNumber();

}  // namespace replacement
}  // namespace platform
