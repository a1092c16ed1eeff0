// A Windows program for the binding test under Wine: loads VelmoraDll.dll
// from its own folder, opens and closes the port (no unit is attached) and
// reports in its exit code what happened, one bit each:
//   1   OpenUSBPort returned 1
//   2   Scalio.dll loaded after the open
//   4   Carvell.dll loaded after the open
//   8   CloseUSBPort returned 1
//   16  Scalio.dll still loaded after the close
//   32  Carvell.dll still loaded after the close
//   64  VelmoraDll.dll or one of its exports missing
#include <windows.h>

#include "VelmoraDll.h"

namespace {

constexpr int kOpened = 1, kScalioAfterOpen = 2, kCarvellAfterOpen = 4, kClosed = 8;
constexpr int kScalioAfterClose = 16, kCarvellAfterClose = 32, kNoDeviceLibrary = 64;

bool Loaded(const char* name) { return GetModuleHandleA(name) != nullptr; }

}  // namespace

int main() {
  SetDllDirectoryW(L"");  // as the kit's programs do: never the current directory
  HMODULE library = LoadLibraryA("VelmoraDll.dll");
  if (library == nullptr) return kNoDeviceLibrary;
  auto open = reinterpret_cast<OpenUSBPortFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "OpenUSBPort")));
  auto close = reinterpret_cast<CloseUSBPortFunction>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "CloseUSBPort")));
  if (open == nullptr || close == nullptr) return kNoDeviceLibrary;
  int report = 0;
  if (open() == 1) report |= kOpened;
  if (Loaded("Scalio.dll")) report |= kScalioAfterOpen;
  if (Loaded("Carvell.dll")) report |= kCarvellAfterOpen;
  if (close() == 1) report |= kClosed;
  if (Loaded("Scalio.dll")) report |= kScalioAfterClose;
  if (Loaded("Carvell.dll")) report |= kCarvellAfterClose;
  FreeLibrary(library);
  return report;
}
