// VelmoraDemo.exe: the operator's dialog for the MRK-4400 unit. One copy
// runs at a time: a second start brings the running copy's dialog forward
// (restored if minimised) and ends. With --version it shows the kit's
// version and ends.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>

#include "demo_dialog.h"
#include "demo_texts.h"
#include "platform/library_search.h"
#include "platform/thread.h"
#include "velmora_version.h"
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

// Answers --version on the console of whoever started the program (a
// window program has none of its own), else in a message box. False when
// the command line asks for something else.
bool AnswerVersion() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  const bool asked = arguments != nullptr && count == 2 && lstrcmpW(arguments[1], L"--version") == 0;
  LocalFree(arguments);
  if (!asked) return false;
  const std::string text = std::string("VelmoraDemo ") + VELMORA_VERSION + "\n";
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if ((out == nullptr || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS)) {
    out = GetStdHandle(STD_OUTPUT_HANDLE);
  }
  DWORD written = 0;
  if (out == nullptr || out == INVALID_HANDLE_VALUE ||
      !WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
    MessageBoxA(nullptr, text.c_str(), "VelmoraDemo", MB_OK | MB_ICONINFORMATION);
  }
  return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (AnswerVersion()) return 0;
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
