/*
 * Tells whether a name is taken; lstat counts even a dangling link.
 */
#include "platform/file_names.h"

#include <sys/stat.h>

namespace platform {

bool NameExists(const char* path) {
  struct stat info;
  return path != nullptr && lstat(path, &info) == 0;
}

}  // namespace platform
