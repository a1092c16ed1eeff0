// The demo's status monitor (demo/logic worker_threads) runs in the bridge
// unchanged: once a second it queries the status, retries a failed query
// once, and after two failures in a row gives up and closes the port. This
// file gives it what the demo's dialog gives it: a WorkerRuntime for its
// thread and pauses, and a DialogView whose only used call is the wake-up
// that hands its events over.
//
// Unlike the dialog's runtime, this one is ended and started again: the
// bridge stops the monitor before it closes the port on request and starts
// a new one on the next open, cutting the pause short instead of waiting
// out the demo's 3 s close.
#pragma once

#include <functional>
#include <string>

#include "dialog_view.h"
#include "platform/thread.h"
#include "worker_runtime.h"

namespace bridge {

class MonitorRuntime : public demo::WorkerRuntime {
 public:
  MonitorRuntime();
  ~MonitorRuntime() override;
  MonitorRuntime(const MonitorRuntime&) = delete;
  MonitorRuntime& operator=(const MonitorRuntime&) = delete;

  // Starts the monitor; one at a time (false while one has not been ended).
  bool StartWorker(demo::WorkerProcedure procedure, void* argument) override;
  bool Pause(std::uint32_t milliseconds) override;
  // Cuts the monitor's pause short, waits until it has ended and makes the
  // runtime ready for the next one.
  void EndWorkers() override;

 private:
  platform::SignalHandle ending_;
  platform::ThreadHandle monitor_ = nullptr;  // touched by the unit's thread only
};

// The monitor's view of the "dialog": its wake-up calls `wake`; every other
// call is one only a dialog makes and does nothing here.
class MonitorView : public demo::DialogView {
 public:
  explicit MonitorView(std::function<void()> wake) : wake_(std::move(wake)) {}

  void WakeDialogThread() override { wake_(); }

  void EnableControl(int, bool) override {}
  void SetPaneText(int, const std::string&) override {}
  int CountPaneLines(int) override { return 0; }
  void AddListEntry(const std::string&) override {}
  int CountListEntries() override { return 0; }
  void SelectListEntry(int) override {}
  std::string SelectedListText() override { return std::string(); }
  void ShowMessageBox(const std::string&, const std::string&) override {}
  bool OpenWithShell(const std::string&, demo::ShellOpen) override { return false; }

 private:
  std::function<void()> wake_;
};

}  // namespace bridge
