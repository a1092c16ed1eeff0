// Dispatch of the platform calls through the installed backend. Each call
// starts with a clear failure record (platform/failure.h), so what the
// record holds afterwards is this call's reason or nothing.
#include "platform/platform.h"

#include <atomic>

#include "platform/failure.h"

namespace platform {
namespace {

// Null means the system's backend, so calls work before anything is installed. Only the pointer is
// kept: an installed table must stay alive while a call may still be using it.
std::atomic<const PlatformBackend*> installedBackend{nullptr};

// Clears the calling thread's failure record before the backend runs. The acquire load pairs with
// the exchange in SetPlatformBackend, so a table filled in before it was installed is seen
// complete.
const PlatformBackend& Current() {
  ClearFailure();
  const PlatformBackend* backend = installedBackend.load(std::memory_order_acquire);
  return backend ? *backend : SystemBackend();
}

}  // namespace

// Never returns null: when nothing was installed, the caller gets the system's table and can pass
// it back later to restore the same behaviour.
const PlatformBackend* SetPlatformBackend(const PlatformBackend* backend) {
  const PlatformBackend* previous = installedBackend.exchange(backend, std::memory_order_acq_rel);
  return previous ? previous : &SystemBackend();
}

FileHandle OpenDeviceFile(const char* name) { return Current().openDeviceFile(name); }
TransferResult ReadDeviceFile(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* done,
                              std::uint32_t limitMilliseconds) {
  return Current().readDeviceFile(file, buffer, count, done, limitMilliseconds);
}
TransferResult WriteDeviceFile(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done,
                               std::uint32_t limitMilliseconds) {
  return Current().writeDeviceFile(file, data, count, done, limitMilliseconds);
}
// Closing goes through Current too and wipes the record, so the reason for a failed transfer must
// be read before the file is closed.
bool CloseDeviceFile(FileHandle file) { return Current().closeDeviceFile(file); }
LibraryHandle LoadLibraryByName(const char* name) { return Current().loadLibrary(name); }
void* FindLibrarySymbol(LibraryHandle library, const char* symbol) {
  return Current().findSymbol(library, symbol);
}
bool FreeLibraryHandle(LibraryHandle library) { return Current().freeLibrary(library); }
void Pause(std::uint32_t milliseconds) { Current().pause(milliseconds); }
bool DeleteFileByName(const char* path) { return Current().deleteFile(path); }
bool WriteFileOnce(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done) {
  return Current().writeFile(file, data, count, done);
}

}  // namespace platform
