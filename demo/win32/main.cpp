// VelmoraDemo.exe: the operator's dialog for the MRK-4400 unit. One copy
// runs at a time: a second start brings the running copy's dialog forward
// (restored if minimised) and ends.
#include <windows.h>

#include <string>

#include "demo_dialog.h"
#include "demo_texts.h"
#include "platform/library_search.h"
#include "platform/thread.h"
#include "wide_text.h"

namespace {

// The executable's file name without its extension: VelmoraDemo for
// VelmoraDemo.exe.
std::wstring ProgramName() {
  wchar_t path[MAX_PATH] = L"";
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring name = (length > 0 && length < MAX_PATH) ? std::wstring(path, length) : L"VelmoraDemo";
  const std::wstring::size_type slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name.erase(0, slash + 1);
  const std::wstring::size_type dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos && dot > 0) name.erase(dot);
  return name;
}

void BringRunningCopyForward() {
  HWND running = FindWindowW(nullptr, demo_win32::Widen(demo::text::kDialogCaption).c_str());
  if (!running) return;
  SetForegroundWindow(running);
  if (IsIconic(running)) OpenIcon(running);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  // Libraries loaded by plain name come from the program's own folder and
  // the system, never from the current directory, where pictures are
  // written.
  platform::KeepCurrentDirectoryOutOfLibrarySearch();

  platform::InstanceLock instanceLock = nullptr;
  const std::string name = demo_win32::Narrow(ProgramName());
  if (platform::AcquireInstanceLock(name.c_str(), &instanceLock) ==
      platform::InstanceLockResult::kAlreadyHeld) {
    BringRunningCopyForward();
    return 0;
  }

  static demo_win32::DemoProgram program;
  demo_win32::RunDemoDialog(instance, program);
  platform::ReleaseInstanceLock(instanceLock);
  return 0;
}
