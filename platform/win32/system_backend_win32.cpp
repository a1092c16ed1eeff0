// The system backend on Windows: each platform call is the Win32 function
// itself, with the arguments the device library's protocol prescribes
// (device and pipe names opened for reading and writing, share mode 0,
// existing only, no overlapped I/O). A call that fails leaves the system's
// last error, in the system's own English words and sorted by kind, in the
// failure record (platform/failure.h).
#include "platform/platform.h"

#include <windows.h>

#include <cstdio>

#include "platform/failure.h"

namespace platform {
namespace {

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

FailureKind KindOf(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_MOD_NOT_FOUND:
    case ERROR_PROC_NOT_FOUND:
      return FailureKind::kNotFound;
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
      return FailureKind::kBusy;
    case ERROR_ACCESS_DENIED:
      return FailureKind::kAccessDenied;
    case ERROR_SEM_TIMEOUT:
    case ERROR_TIMEOUT:
      return FailureKind::kTimedOut;
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_GEN_FAILURE:
    case ERROR_BAD_COMMAND:
    case ERROR_INVALID_HANDLE:
      return FailureKind::kDisconnected;
    default:
      return FailureKind::kOther;
  }
}

// Returns false, so a failing call can end with it.
bool NoteSystemError() {
  const DWORD error = GetLastError();
  char words[kFailureTextBytes] = "";
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr,
      error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), words, sizeof words - 16, nullptr);
  DWORD end = length;
  while (end > 0 && (words[end - 1] == ' ' || words[end - 1] == '.' || words[end - 1] == '\r' ||
                     words[end - 1] == '\n')) {
    --end;
  }
  words[end] = '\0';
  char text[kFailureTextBytes];
  std::snprintf(text, sizeof text, "%s (error %lu)", end > 0 ? words : "system error",
                static_cast<unsigned long>(error));
  NoteFailure(KindOf(error), text);
  return false;
}

FileHandle OpenDeviceFileWin32(const char* name) {
  if (name == nullptr) return kInvalidFile;
  HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) NoteSystemError();
  return reinterpret_cast<FileHandle>(handle);
}

bool ReadDeviceFileWin32(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* done) {
  DWORD moved = 0;
  const BOOL ok = ReadFile(AsHandle(file), buffer, count, &moved, nullptr);
  if (done != nullptr) *done = moved;
  return ok != FALSE || NoteSystemError();
}

bool WriteDeviceFileWin32(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done) {
  DWORD moved = 0;
  const BOOL ok = WriteFile(AsHandle(file), data, count, &moved, nullptr);
  if (done != nullptr) *done = moved;
  return ok != FALSE || NoteSystemError();
}

bool CloseDeviceFileWin32(FileHandle file) {
  return CloseHandle(AsHandle(file)) != FALSE || NoteSystemError();
}

LibraryHandle LoadLibraryWin32(const char* name) {
  if (name == nullptr) return nullptr;
  HMODULE module = LoadLibraryA(name);
  if (module == nullptr) NoteSystemError();
  return reinterpret_cast<LibraryHandle>(module);
}

void* FindSymbolWin32(LibraryHandle library, const char* symbol) {
  if (library == nullptr || symbol == nullptr) return nullptr;
  void* found = reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
  if (found == nullptr) NoteSystemError();
  return found;
}

bool FreeLibraryWin32(LibraryHandle library) {
  if (library == nullptr) return false;
  return FreeLibrary(static_cast<HMODULE>(library)) != FALSE || NoteSystemError();
}

void PauseWin32(std::uint32_t milliseconds) { Sleep(milliseconds); }

bool DeleteFileWin32(const char* path) {
  return path != nullptr && (DeleteFileA(path) != FALSE || NoteSystemError());
}

const PlatformBackend kWin32Backend = {
    OpenDeviceFileWin32, ReadDeviceFileWin32, WriteDeviceFileWin32, CloseDeviceFileWin32, LoadLibraryWin32,
    FindSymbolWin32,     FreeLibraryWin32,    PauseWin32,           DeleteFileWin32,
};

}  // namespace

const PlatformBackend& SystemBackend() { return kWin32Backend; }

}  // namespace platform
