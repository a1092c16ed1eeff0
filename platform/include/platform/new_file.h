// Short-lived files that a library makes for itself (the card image
// library's snapshot): created only where no file, folder or link of the
// name exists, so that no other file is ever reached through the name,
// written through the handle of that create, closed, and removed by name
// with DeleteFileByName (platform.h).
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace platform {

// Creates path for writing, failing when anything answers to the name (a
// dangling link included; a link is never followed). Only the user of the
// process may open the file (the snapshot is a copy of an identity card),
// whatever the folder allows. On Windows CreateFileA with CREATE_NEW,
// FILE_ATTRIBUTE_TEMPORARY (the file is meant to live briefly, so its
// data stays in the file cache instead of being written out to the disk
// before it is deleted) and an owner-only security descriptor: a
// protected DACL with one ACE, all access for the process's user. On
// POSIX open with O_CREAT | O_EXCL | O_NOFOLLOW, mode 0600. Returns
// kInvalidFile on failure.
FileHandle CreateNewTemporaryFile(const char* path);

// Writes count bytes from data, in as many writes as it takes; false when
// a write fails or moves nothing (the bytes before it stay written).
bool WriteNewFile(FileHandle file, const void* data, std::uint32_t count);

void CloseNewFile(FileHandle file);

}  // namespace platform
