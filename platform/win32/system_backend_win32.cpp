// The system backend on Windows: each platform call is the Win32 function
// itself, with the arguments the device library's protocol prescribes
// (device and pipe names opened for reading and writing, share mode 0,
// existing only, no overlapped I/O).
#include "platform/platform.h"

#include <windows.h>

namespace platform {
namespace {

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

FileHandle OpenDeviceFileWin32(const char* name) {
  if (name == nullptr) return kInvalidFile;
  HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  return reinterpret_cast<FileHandle>(handle);
}

bool ReadDeviceFileWin32(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* done) {
  DWORD moved = 0;
  const BOOL ok = ReadFile(AsHandle(file), buffer, count, &moved, nullptr);
  if (done != nullptr) *done = moved;
  return ok != FALSE;
}

bool WriteDeviceFileWin32(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done) {
  DWORD moved = 0;
  const BOOL ok = WriteFile(AsHandle(file), data, count, &moved, nullptr);
  if (done != nullptr) *done = moved;
  return ok != FALSE;
}

bool CloseDeviceFileWin32(FileHandle file) { return CloseHandle(AsHandle(file)) != FALSE; }

LibraryHandle LoadLibraryWin32(const char* name) {
  if (name == nullptr) return nullptr;
  return reinterpret_cast<LibraryHandle>(LoadLibraryA(name));
}

void* FindSymbolWin32(LibraryHandle library, const char* symbol) {
  if (library == nullptr || symbol == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
}

bool FreeLibraryWin32(LibraryHandle library) {
  if (library == nullptr) return false;
  return FreeLibrary(static_cast<HMODULE>(library)) != FALSE;
}

void PauseWin32(std::uint32_t milliseconds) { Sleep(milliseconds); }

bool DeleteFileWin32(const char* path) { return path != nullptr && DeleteFileA(path) != FALSE; }

bool WriteFileWin32(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done) {
  DWORD moved = 0;
  const BOOL ok = WriteFile(AsHandle(file), data, count, &moved, nullptr);
  *done = moved;
  return ok != FALSE;
}

const PlatformBackend kWin32Backend = {
    OpenDeviceFileWin32, ReadDeviceFileWin32, WriteDeviceFileWin32, CloseDeviceFileWin32, LoadLibraryWin32,
    FindSymbolWin32,     FreeLibraryWin32,    PauseWin32,           DeleteFileWin32,      WriteFileWin32,
};

}  // namespace

const PlatformBackend& SystemBackend() { return kWin32Backend; }

}  // namespace platform
