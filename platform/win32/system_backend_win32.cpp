// The system backend on Windows: each platform call is the Win32 function
// itself, with the arguments the device library's protocol prescribes
// (device and pipe names opened for reading and writing, share mode 0,
// existing only). The names are opened for overlapped I/O so that each
// transfer can be given a time limit: the call is started, waited for up
// to the limit, and cancelled (CancelIo: the library's transfers are
// started and waited for on one thread) when it has not completed. After
// a cancel the transfer's end is waited for, so that the driver never
// writes into a buffer that the caller has taken back. A call that fails
// leaves the system's last error, in the system's own English words and
// sorted by kind, in the failure record (platform/failure.h).
#include "platform/platform.h"

#include <windows.h>

#include <cstdio>

#include "platform/failure.h"
#include "system_error_win32.h"

namespace platform {
namespace {

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

FileHandle OpenDeviceFileWin32(const char* name) {
  if (name == nullptr) return kInvalidFile;
  HANDLE handle = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) NoteSystemError();
  return reinterpret_cast<FileHandle>(handle);
}

// Completes one overlapped ReadFile or WriteFile that has been started.
TransferResult FinishTransfer(HANDLE file, OVERLAPPED* overlapped, BOOL started, std::uint32_t limit,
                              std::uint32_t* done) {
  DWORD moved = 0;
  if (!started && GetLastError() != ERROR_IO_PENDING) {
    NoteSystemError();
    return TransferResult::kFailed;
  }
  if (WaitForSingleObject(overlapped->hEvent, limit) != WAIT_OBJECT_0) {
    CancelIo(file);
    GetOverlappedResult(file, overlapped, &moved, TRUE);  // the cancel has taken effect
    if (done != nullptr) *done = 0;
    char text[96];
    std::snprintf(text, sizeof text, "the unit did not answer within %lu ms",
                  static_cast<unsigned long>(limit));
    NoteFailure(FailureKind::kTimedOut, text);
    return TransferResult::kTimedOut;
  }
  const BOOL ok = GetOverlappedResult(file, overlapped, &moved, FALSE);
  if (done != nullptr) *done = moved;
  if (ok != FALSE) return TransferResult::kDone;
  NoteSystemError();
  return TransferResult::kFailed;
}

// One transfer with an event of its own to wait on.
template <typename Start>
TransferResult Transfer(FileHandle file, std::uint32_t* done, std::uint32_t limit, Start start) {
  if (done != nullptr) *done = 0;
  OVERLAPPED overlapped = {};
  overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (overlapped.hEvent == nullptr) {
    NoteSystemError();
    return TransferResult::kFailed;
  }
  const BOOL started = start(&overlapped);
  const TransferResult result = FinishTransfer(AsHandle(file), &overlapped, started, limit, done);
  CloseHandle(overlapped.hEvent);
  return result;
}

TransferResult ReadDeviceFileWin32(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* done,
                                   std::uint32_t limit) {
  return Transfer(file, done, limit, [&](OVERLAPPED* overlapped) {
    return ReadFile(AsHandle(file), buffer, count, nullptr, overlapped);
  });
}

TransferResult WriteDeviceFileWin32(FileHandle file, const void* data, std::uint32_t count,
                                    std::uint32_t* done, std::uint32_t limit) {
  return Transfer(file, done, limit, [&](OVERLAPPED* overlapped) {
    return WriteFile(AsHandle(file), data, count, nullptr, overlapped);
  });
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

bool WriteFileWin32(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done) {
  DWORD moved = 0;
  const BOOL ok = WriteFile(AsHandle(file), data, count, &moved, nullptr);
  *done = moved;
  return ok != FALSE || NoteSystemError();
}

const PlatformBackend kWin32Backend = {
    OpenDeviceFileWin32, ReadDeviceFileWin32, WriteDeviceFileWin32, CloseDeviceFileWin32, LoadLibraryWin32,
    FindSymbolWin32,     FreeLibraryWin32,    PauseWin32,           DeleteFileWin32,      WriteFileWin32,
};

}  // namespace

const PlatformBackend& SystemBackend() { return kWin32Backend; }

}  // namespace platform
