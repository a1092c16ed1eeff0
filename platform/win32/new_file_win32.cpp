// Short-lived files on Windows: CREATE_NEW, marked temporary.
#include "platform/new_file.h"

#include <windows.h>

namespace platform {
namespace {

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

}  // namespace

FileHandle CreateNewTemporaryFile(const char* path) {
  if (path == nullptr) return kInvalidFile;
  const HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  return reinterpret_cast<FileHandle>(file);
}

bool WriteNewFile(FileHandle file, const void* data, std::uint32_t count) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  while (count > 0) {
    DWORD done = 0;
    if (!WriteFile(AsHandle(file), bytes, count, &done, nullptr) || done == 0) return false;
    bytes += done;
    count -= done;
  }
  return true;
}

void CloseNewFile(FileHandle file) { CloseHandle(AsHandle(file)); }

}  // namespace platform
