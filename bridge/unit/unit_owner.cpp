// The unit's owner (unit_owner.h): the command thread, the three commands,
// and the monitor's events turned into the snapshot and the bridge's
// events.
#include "unit/unit_owner.h"

#include <cstring>
#include <utility>

#include "api/json.h"
#include "unit/unit_status.h"
#include "worker_threads.h"

namespace bridge {

namespace {

constexpr int kStateFeedingForScan = 128;
constexpr int kStateIdle = 0;

LastError Failure(const char* code, const char* call, int result, int state = -1) {
  LastError error;
  error.code = code;
  error.call = call;
  error.result = result;
  error.state = state;
  return error;
}

// The failure of the call just made, with the library's reason when it
// tells one. Read at once: the next call of the library replaces it.
LastError CallFailure(const devicebinding::DeviceFunctions& device, const char* code, const char* call) {
  LastError error = Failure(code, call, 0);
  if (!devicebinding::ReadDeviceLastError(device, &error.deviceCode, &error.deviceText))
    error.deviceCode = -1;
  return error;
}

}  // namespace

UnitOwner::UnitOwner(const devicebinding::DeviceFunctions* functions, EventHub& events)
    : events_(events), view_([this] { HandleMonitorEvents(); }) {
  state_.dialog = &view_;
  state_.runtime = &runtime_;
  libraryBound_ = functions != nullptr;
  if (functions != nullptr) state_.device = *functions;
  if (!libraryBound_) lastError_.code = "library-missing";
  commandThread_ = std::thread([this] { RunCommands(); });
}

UnitOwner::~UnitOwner() { Shutdown(); }

UnitSnapshot UnitOwner::Snapshot() const {
  std::lock_guard<std::mutex> guard(lock_);
  UnitSnapshot snapshot;
  snapshot.libraryBound = libraryBound_;
  snapshot.portOpen = state_.portOpen.load();
  snapshot.busy = busy_;
  snapshot.statusKnown = statusKnown_ && snapshot.portOpen;
  snapshot.status = status_;
  snapshot.lastError = lastError_;
  return snapshot;
}

bool UnitOwner::Submit(const char* name, std::function<void()> command) {
  std::lock_guard<std::mutex> guard(lock_);
  if (stopping_ || !busy_.empty()) return false;
  busy_ = name;
  queued_.push_back(std::move(command));
  commandsChanged_.notify_all();
  return true;
}

void UnitOwner::RunCommands() {
  std::unique_lock<std::mutex> held(lock_);
  for (;;) {
    commandsChanged_.wait(held, [this] { return stopping_ || !queued_.empty(); });
    if (queued_.empty()) return;  // stopping, nothing left
    std::function<void()> command = std::move(queued_.front());
    queued_.pop_front();
    held.unlock();
    command();
    held.lock();
    busy_.clear();
  }
}

void UnitOwner::ReportError(LastError error) {
  std::lock_guard<std::mutex> guard(lock_);
  lastError_ = std::move(error);
}

void UnitOwner::StopMonitor() {
  state_.monitorStop.store(1);
  runtime_.EndWorkers();  // also collects a monitor that gave up on its own
}

void UnitOwner::StartMonitor() {
  state_.monitorStop.store(0);
  runtime_.StartWorker(demo::MonitorThread, &state_);
}

bool UnitOwner::OpenPort() {
  if (!libraryBound_) return false;
  if (state_.portOpen.load()) {
    ReportError(LastError{});
    return true;
  }
  StopMonitor();
  if (state_.device.openUSBPort() == 0) {
    ReportError(CallFailure(state_.device, "port-open-failed", "OpenUSBPort"));
    return false;
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    statusKnown_ = false;
    lastError_ = LastError{};
  }
  state_.portOpen.store(true);
  events_.Publish("port-opened", "{}");
  // A first status at once; the monitor's first query comes a second later.
  DeviceStatus status{};
  if (state_.device.queryStatus(&status) != 0) RecordStatus(status);
  StartMonitor();
  return true;
}

bool UnitOwner::ClosePort() {
  if (!libraryBound_) return false;
  StopMonitor();
  if (!state_.portOpen.exchange(false)) {
    ReportError(LastError{});
    return true;
  }
  const bool closed = state_.device.closeUSBPort() != 0;
  ReportError(closed ? LastError{} : CallFailure(state_.device, "port-close-failed", "CloseUSBPort"));
  events_.Publish("port-closed", "{\"by\":\"request\"}");
  return closed;
}

bool UnitOwner::ReadPictures(const std::string& fileName, int threshold, int* pictureMode) {
  *pictureMode = 0;
  if (!libraryBound_) return false;
  // The monitor's queries would wait for the scan anyway (the library's
  // lock); stopping it for the scan keeps its next query from replacing
  // the library's reason for a failed scan before that is read.
  StopMonitor();
  if (!state_.portOpen.load()) {
    ReportError(Failure("port-closed", "", -1));
    return false;
  }
  const bool read = state_.device.readPictureDataToBmp(fileName.c_str(), pictureMode, threshold) != 0;
  ReportError(read ? LastError{} : ScanFailure());
  StartMonitor();
  return read;
}

LastError UnitOwner::ScanFailure() {
  LastError error = CallFailure(state_.device, "scan-failed", "ReadPictureDataToBmp");
  const bool told = error.deviceCode >= 0;
  if (told && error.deviceCode != VELMORA_ERROR_NOT_IDLE) return error;
  // The state for the answer (and the status pane); without the library's
  // reason, also whether the unit was idle.
  DeviceStatus status{};
  const bool statusRead = state_.device.queryStatus(&status) != 0;
  if (statusRead) RecordStatus(status);
  if (told || (statusRead && status.state != kStateIdle)) {
    error.code = "unit-not-idle";
    if (statusRead) error.state = status.state;
  }
  return error;
}

void UnitOwner::Shutdown() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (stopping_ && !commandThread_.joinable()) return;
    stopping_ = true;
    commandsChanged_.notify_all();
  }
  if (commandThread_.joinable()) commandThread_.join();
  if (!libraryBound_) return;
  StopMonitor();
  if (state_.portOpen.exchange(false)) {
    state_.device.closeUSBPort();
    events_.Publish("port-closed", "{\"by\":\"shutdown\"}");
  }
}

// On the monitor's thread, each time it hands events over.
void UnitOwner::HandleMonitorEvents() {
  std::deque<demo::WorkerEvent> handed;
  {
    platform::LockGuard guard(state_.eventLock);
    handed.swap(state_.pendingEvents);
  }
  for (const demo::WorkerEvent& event : handed) {
    if (event.kind == demo::WorkerEventKind::kStatusRead) {
      RecordStatus(event.status);
    } else if (event.kind == demo::WorkerEventKind::kMonitorGaveUp) {
      ReportError(MonitorFailure(event));
      events_.Publish("port-closed", "{\"by\":\"monitor\"}");
    }
  }
}

// The monitor read the code of its failed query; the port is not yet
// closed and no command runs while the monitor does, so the library's
// record still holds that query's text.
LastError UnitOwner::MonitorFailure(const demo::WorkerEvent& gaveUp) const {
  LastError error = Failure("status-query-failed", "QueryStatus", 0);
  if (gaveUp.errorCode < 0) return error;
  error.deviceCode = gaveUp.errorCode;
  int code = -1;
  std::string text;
  if (devicebinding::ReadDeviceLastError(state_.device, &code, &text) && code == gaveUp.errorCode) {
    error.deviceText = text;
  }
  return error;
}

void UnitOwner::RecordStatus(const DeviceStatus& status) {
  bool changed, inserted;
  {
    std::lock_guard<std::mutex> guard(lock_);
    changed = !statusKnown_ || std::memcmp(&status, &status_, sizeof status) != 0;
    inserted =
        status.state == kStateFeedingForScan && (!statusKnown_ || status_.state != kStateFeedingForScan);
    status_ = status;
    statusKnown_ = true;
  }
  if (changed) events_.Publish("status", StatusJson(status));
  if (inserted) events_.Publish("card-inserted", "{}");
}

}  // namespace bridge
