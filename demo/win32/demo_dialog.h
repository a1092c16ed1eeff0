// The demo program's Win32 dialog: template 102 shown modally, its
// messages turned into the dialog logic's commands, and the view the logic
// works the controls through.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>

#include "demo_state.h"
#include "dialog_view.h"
#include "worker_runtime.h"

namespace demo_win32 {

// Posted by WakeDialogThread: the worker threads have events for the dialog.
constexpr UINT kWorkerEventsMessage = WM_APP + 1;

class Win32DialogView : public demo::DialogView {
 public:
  void Attach(HWND dialog) { dialog_ = dialog; }

  void EnableControl(int id, bool enabled) override;
  void SetPaneText(int id, const std::string& text) override;
  int CountPaneLines(int id) override;
  void AddListEntry(const std::string& entry) override;
  int CountListEntries() override;
  void SelectListEntry(int index) override;
  std::string SelectedListText() override;
  void ShowMessageBox(const std::string& text, const std::string& caption) override;
  bool OpenWithShell(const std::string& file, demo::ShellOpen how) override;
  void WakeDialogThread() override;

  // The dialog's thread calls this before it handles the worker events, so
  // that a later event posts a new wake-up.
  void WakeUpReceived() { wakePosted_.store(false); }

 private:
  HWND dialog_ = nullptr;
  std::atomic<bool> wakePosted_{false};  // one wake-up message in the queue at a time
};

// The process-wide state of the program: the logic's record, the worker
// threads' runtime, the view and the program icon.
struct DemoProgram {
  demo::DemoState state;
  demo::PlatformWorkerRuntime runtime;
  Win32DialogView view;
  HICON largeIcon = nullptr;
  HICON smallIcon = nullptr;
};

// Shows the dialog modally until it closes.
void RunDemoDialog(HINSTANCE instance, DemoProgram& program);

}  // namespace demo_win32
