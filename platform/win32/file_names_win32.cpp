#include "platform/file_names.h"

#include <windows.h>

namespace platform {

bool NameExists(const char* path) {
  return path != nullptr && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace platform
