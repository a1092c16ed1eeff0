// The per-user runtime folder of the Linux still-image stand-in, where a
// simulated unit listens and the device library connects.
//
// The folder is $XDG_RUNTIME_DIR/velmora when XDG_RUNTIME_DIR names a
// usable folder (absolute, a real folder owned by this user that group
// and others cannot write), else /tmp/velmora-<uid>; an XDG_RUNTIME_DIR
// that names /tmp/velmora-<uid> itself is that folder. It is created with
// mode 0700 and refused when it is not a real folder (a link, a file),
// when another user owns it, or when group or others can write it: a
// socket planted there by someone else would otherwise receive the
// unit's traffic. Posix only.
#pragma once

#include <string>

#include <sys/types.h>

namespace platform {
namespace posix {

// Creates the folder if missing and checks it; on success *path holds it.
bool PrepareRuntimeFolder(std::string* path);

// The check behind PrepareRuntimeFolder: true when path is a folder (not a
// link) owned by ownerUid that group and others cannot write.
bool IsSafeRuntimeFolder(const std::string& path, uid_t ownerUid);

// Where the unit with this device character listens, and its control
// socket (commands of velmora-unitsim).
std::string UnitSocketPath(const std::string& folder, char deviceCharacter);
std::string UnitControlSocketPath(const std::string& folder, char deviceCharacter);

}  // namespace posix
}  // namespace platform
