// The per-user runtime folder of the still-image stand-in (see
// posix/runtime_folder.h): chosen, created 0700 and checked on every use,
// so a folder that changed hands since the last open is refused too.
#include "platform/posix/runtime_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace posix {
namespace {

constexpr mode_t kRuntimeFolderMode = 0700;
constexpr mode_t kWritableByOthers = S_IWGRP | S_IWOTH;

// XDG_RUNTIME_DIR when it is set and safe, else empty.
std::string UsableXdgRuntimeDir() {
  const char* value = std::getenv("XDG_RUNTIME_DIR");
  if (value == nullptr || value[0] != '/') return std::string();
  std::string dir(value);
  if (!IsSafeRuntimeFolder(dir, geteuid())) return std::string();
  return dir;
}

std::string SocketName(const std::string& folder, char deviceCharacter, const char* suffix) {
  char name[32];
  std::snprintf(name, sizeof name, "/unit-%02x%s", static_cast<unsigned char>(deviceCharacter), suffix);
  return folder + name;
}

}  // namespace

bool IsSafeRuntimeFolder(const std::string& path, uid_t ownerUid) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) return false;  // lstat: a link is not a folder
  if (info.st_uid != ownerUid) return false;
  return (info.st_mode & kWritableByOthers) == 0;
}

bool PrepareRuntimeFolder(std::string* path) {
  const std::string xdg = UsableXdgRuntimeDir();
  const std::string fallback = "/tmp/velmora-" + std::to_string(static_cast<unsigned long>(geteuid()));
  std::string folder;
  // XDG_RUNTIME_DIR may name the fallback folder itself (the demo points
  // Qt there when it is unset): the units listen there, not below it.
  if (!xdg.empty() && xdg != fallback) {
    folder = xdg + "/velmora";
  } else {
    folder = fallback;
  }
  if (mkdir(folder.c_str(), kRuntimeFolderMode) != 0 && errno != EEXIST) return false;
  if (!IsSafeRuntimeFolder(folder, geteuid())) return false;
  *path = folder;
  return true;
}

std::string UnitSocketPath(const std::string& folder, char deviceCharacter) {
  return SocketName(folder, deviceCharacter, ".sock");
}

std::string UnitControlSocketPath(const std::string& folder, char deviceCharacter) {
  return SocketName(folder, deviceCharacter, ".control");
}

}  // namespace posix
}  // namespace platform
