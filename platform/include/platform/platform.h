// The operating-system services that the kit's libraries use, in one
// place. On Windows each call is the Win32 function itself; on Linux it is
// our own small layer (POSIX libraries, and a stand-in for the still-image
// driver's device and pipe names that reaches a simulated unit over
// Unix-domain sockets, see stillimage_wire.h and posix/runtime_folder.h).
//
// Every call goes through a backend table. Tests install a backend of
// their own (a scripted unit behind the driver names, a virtual clock) with
// SetPlatformBackend, so protocol tests see exact byte traces and never
// wait in real time (platform/testing). Each function returns false /
// kInvalidFile / nullptr on failure; no OS error code crosses this layer.
// A failed read or write reports 0 bytes moved.
#pragma once

#include <cstdint>

namespace platform {

// An OS file handle: a HANDLE on Windows, a descriptor elsewhere.
using FileHandle = std::intptr_t;
constexpr FileHandle kInvalidFile = -1;  // INVALID_HANDLE_VALUE on Windows

using LibraryHandle = void*;

// Opens a device or pipe name of the still-image driver for reading and
// writing, share mode 0, existing only (CreateFileA with GENERIC_READ |
// GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr).
FileHandle OpenDeviceFile(const char* name);
// How a transfer on a device or pipe name ended.
enum class TransferResult {
  kDone,      // the call succeeded; *done tells how many bytes moved
  kFailed,    // the call failed; *done still tells what moved before it did
  kTimedOut,  // not complete within its limit: cancelled, *done is 0
};

// ReadFile / WriteFile: one transfer; *done receives the bytes moved. A
// transfer that has not completed after limitMilliseconds is given up:
// on Windows the overlapped call is cancelled, on Linux the stand-in's
// connection is shut down (every later transfer on it fails; the unit's
// late answer must never be taken for the answer to another transfer).
TransferResult ReadDeviceFile(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* done,
                              std::uint32_t limitMilliseconds);
TransferResult WriteDeviceFile(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done,
                               std::uint32_t limitMilliseconds);
bool CloseDeviceFile(FileHandle file);

// LoadLibraryA / GetProcAddress / FreeLibrary. On Linux "Name.dll" maps to
// libName.so, searched in the running program's folder first, then in the
// loader's default paths, never in the current directory.
LibraryHandle LoadLibraryByName(const char* name);
void* FindLibrarySymbol(LibraryHandle library, const char* symbol);
bool FreeLibraryHandle(LibraryHandle library);

// Sleep(milliseconds).
void Pause(std::uint32_t milliseconds);

// DeleteFileA.
bool DeleteFileByName(const char* path);

// WriteFile / write on a file the layer created for a replacement
// (file_replacement.h): one write; *done receives the bytes written.
bool WriteFileOnce(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done);

// The table behind the calls above. Every field is mandatory.
struct PlatformBackend {
  FileHandle (*openDeviceFile)(const char* name);
  TransferResult (*readDeviceFile)(FileHandle, void*, std::uint32_t, std::uint32_t*, std::uint32_t limit);
  TransferResult (*writeDeviceFile)(FileHandle, const void*, std::uint32_t, std::uint32_t*,
                                    std::uint32_t limit);
  bool (*closeDeviceFile)(FileHandle);
  LibraryHandle (*loadLibrary)(const char* name);
  void* (*findSymbol)(LibraryHandle, const char* symbol);
  bool (*freeLibrary)(LibraryHandle);
  void (*pause)(std::uint32_t milliseconds);
  bool (*deleteFile)(const char* path);
  bool (*writeFile)(FileHandle, const void*, std::uint32_t, std::uint32_t*);
};

// The operating system's own backend.
const PlatformBackend& SystemBackend();
// Installs a backend (nullptr: the system's) and returns the one before.
const PlatformBackend* SetPlatformBackend(const PlatformBackend* backend);

}  // namespace platform
