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

bool UnitOwner::OpenPort() {
  if (!libraryBound_) return false;
  if (state_.portOpen.load()) {
    ReportError(LastError{});
    return true;
  }
  StopMonitor();
  if (state_.device.openUSBPort() == 0) {
    ReportError(Failure("port-open-failed", "OpenUSBPort", 0));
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
  state_.monitorStop.store(0);
  runtime_.StartWorker(demo::MonitorThread, &state_);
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
  ReportError(closed ? LastError{} : Failure("port-close-failed", "CloseUSBPort", 0));
  events_.Publish("port-closed", "{\"by\":\"request\"}");
  return closed;
}

bool UnitOwner::ReadPictures(const std::string& fileName, int threshold, int* pictureMode) {
  *pictureMode = 0;
  if (!libraryBound_) return false;
  if (!state_.portOpen.load()) {
    ReportError(Failure("port-closed", "", -1));
    return false;
  }
  if (state_.device.readPictureDataToBmp(fileName.c_str(), pictureMode, threshold) != 0) {
    ReportError(LastError{});
    return true;
  }
  // Why it failed, as far as the status tells.
  DeviceStatus status{};
  if (state_.device.queryStatus(&status) != 0 && status.state != kStateIdle) {
    ReportError(Failure("unit-not-idle", "ReadPictureDataToBmp", 0, status.state));
  } else {
    ReportError(Failure("scan-failed", "ReadPictureDataToBmp", 0));
  }
  return false;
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
      ReportError(Failure("status-query-failed", "QueryStatus", 0));
      events_.Publish("port-closed", "{\"by\":\"monitor\"}");
    }
  }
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
