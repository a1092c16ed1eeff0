// The bridge's one owner of the unit: it alone calls the device library,
// runs one command at a time (open, close, scan) on a thread of its own so
// that no server thread waits for the unit, keeps the demo's status monitor
// running while the port is open, and records what the API reports: the
// port, the newest status, the command running and the last error.
//
// The device library holds its own lock around each export, so the
// monitor's query and a running scan never overlap on the unit; the owner
// keeps commands from piling up behind that lock: a command asked for while
// another runs is refused (the API's 409). The monitor is stopped while a
// command runs (it could not query the unit meanwhile anyway), so every
// call is followed by the library's reason for it, never by the other
// thread's call, and the last error names the right cause.
//
// Events published: "port-opened", "port-closed" (by "request", "monitor"
// or "shutdown"), "status" (whenever a read status differs from the one
// before), "card-inserted" (the state turns to 128, feeding for scanning).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "VelmoraDll.h"
#include "demo_state.h"
#include "events/event_hub.h"
#include "unit/last_error.h"
#include "unit/monitor_runtime.h"

namespace bridge {

struct UnitSnapshot {
  bool libraryBound = false;
  bool portOpen = false;
  std::string busy;          // the command running: "open", "close", "scan"; empty when none
  bool statusKnown = false;  // a status was read since the port opened
  DeviceStatus status{};
  LastError lastError;
};

class UnitOwner {
 public:
  // functions: the bound device library, or nullptr when it could not be
  // bound (every command then fails with "library-missing").
  UnitOwner(const devicebinding::DeviceFunctions* functions, EventHub& events);
  ~UnitOwner();
  UnitOwner(const UnitOwner&) = delete;
  UnitOwner& operator=(const UnitOwner&) = delete;

  UnitSnapshot Snapshot() const;

  // Queues command (named as in UnitSnapshot::busy) on the unit's thread;
  // false, and nothing queued, when a command runs or waits already, or
  // the owner is shutting down.
  bool Submit(const char* name, std::function<void()> command);

  // The commands; call them only from a submitted command. Each sets the
  // last error ("none" when it succeeded).
  bool OpenPort();
  bool ClosePort();
  // One ReadPictureDataToBmp into fileName (relative: the current folder);
  // *pictureMode as the library reports it.
  bool ReadPictures(const std::string& fileName, int threshold, int* pictureMode);

  // Records an error found outside the owner's own calls (a picture the
  // library wrote that cannot be read back).
  void ReportError(LastError error);

  // Waits for the running command, stops the monitor and closes the port
  // if it is open; later submissions are refused.
  void Shutdown();

 private:
  void RunCommands();
  void HandleMonitorEvents();
  void RecordStatus(const DeviceStatus& status);
  void StopMonitor();
  void StartMonitor();
  LastError ScanFailure();
  LastError MonitorFailure(const demo::WorkerEvent& gaveUp) const;

  EventHub& events_;
  MonitorView view_;
  MonitorRuntime runtime_;
  demo::DemoState state_;  // the monitor's record: functions, port flag, stop flag, events

  mutable std::mutex lock_;  // guards everything below
  std::condition_variable commandsChanged_;
  std::deque<std::function<void()>> queued_;
  std::string busy_;
  bool stopping_ = false;
  bool libraryBound_ = false;
  bool statusKnown_ = false;
  DeviceStatus status_{};
  LastError lastError_;
  std::thread commandThread_;
};

}  // namespace bridge
