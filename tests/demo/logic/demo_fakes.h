// Test doubles for the dialog logic: a view that records what the logic
// does to the controls, a device library whose answers each test scripts,
// and a worker runtime with a virtual clock that runs each worker thread
// inline when the test says so. Nothing here waits in real time.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "VelmoraDll.h"
#include "device_library_binding.h"
#include "dialog_view.h"
#include "worker_runtime.h"

namespace demo_test {

class FakeView : public demo::DialogView {
 public:
  FakeView();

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

  // The log pane's messages, top first.
  std::vector<std::string> LogMessages() const;
  // "E" or "-" for controls 1000, 1001, 1002, 1003, 1004, e.g. "E----".
  std::string CommandStates() const;

  std::map<int, bool> enabled;  // every control starts enabled, as in the template
  std::map<int, std::string> panes;
  std::vector<std::string> list;
  int selected = -1;
  std::vector<std::pair<std::string, std::string>> messageBoxes;  // text, caption
  std::vector<std::pair<std::string, demo::ShellOpen>> shellOpens;
  bool shellOpensFiles = true;  // what OpenWithShell answers
  std::atomic<int> wakeUps{0};  // workers wake the dialog from their own threads
  int paneWrites = 0;
};

// The device library's four functions answer from the installed FakeDevice.
struct FakeDevice {
  FakeDevice();
  ~FakeDevice();

  int openResult = 1;
  // Replies of QueryStatus, one per call; when they run out, every further
  // query answers `steady` (or fails when steadyFails).
  std::deque<std::pair<bool, DeviceStatus>> statusReplies;
  DeviceStatus steady{};
  bool steadyFails = false;
  int readResult = 1;
  int readPictureMode = 1;
  // What VelmoraGetLastError answers; lastErrorExport false: the library
  // has no such export (an older build).
  int lastErrorCode = 0;
  std::string lastErrorText;
  bool lastErrorExport = true;
  std::function<void()> duringRead;  // runs inside ReadPictureDataToBmp

  // Calls in order: "OpenUSBPort", "QueryStatus", "CloseUSBPort",
  // "ReadPictureDataToBmp 1.bmp 80", "release", each with the virtual time.
  std::vector<std::pair<std::string, std::uint64_t>> calls;
  std::vector<std::string> lookups;  // symbol names looked up, in order
  std::string missingSymbol;         // this look-up fails
  bool libraryMissing = false;
  const std::uint64_t* clock = nullptr;

  int Count(const std::string& call) const;
  devicebinding::DeviceFunctions Functions() const;
  devicebinding::LibraryLoader Loader() const;
};

// Worker threads recorded at their start and run inline by the test; every
// pause moves the virtual clock on and then calls onPause.
class VirtualRuntime : public demo::WorkerRuntime {
 public:
  bool StartWorker(demo::WorkerProcedure procedure, void* argument) override;
  bool Pause(std::uint32_t milliseconds) override;
  void EndWorkers() override;

  // Runs worker i (in the order started) to its end on the calling thread.
  void RunWorker(size_t index);
  size_t WorkerCount() const { return workers_.size(); }

  std::uint64_t now = 0;
  std::function<void()> onPause;
  bool ended = false;

 private:
  struct Worker {
    demo::WorkerProcedure procedure;
    void* argument;
    bool ran;
  };
  std::vector<Worker> workers_;
  int pauses_ = 0;
};

}  // namespace demo_test
