// MonitorThread and ClosePortThread. A pause that is cut short means the
// dialog is closing: the monitor then ends at once, and the closing thread
// closes the port without waiting out its pause.
#include "worker_threads.h"

#include "demo_state.h"
#include "dialog_commands.h"
#include "dialog_view.h"
#include "worker_runtime.h"

namespace demo {
namespace {

void PostEvent(DemoState& state, WorkerEventKind kind, const DeviceStatus& status = DeviceStatus{}) {
  PostWorkerEvent(state, WorkerEvent{kind, status});
}

// The library's code for the call that just failed on this thread, or -1.
int LastErrorCode(const DemoState& state) {
  int code = -1;
  std::string ignored;
  return devicebinding::ReadDeviceLastError(state.device, &code, &ignored) ? code : -1;
}

}  // namespace

void PostWorkerEvent(DemoState& state, const WorkerEvent& event) {
  {
    platform::LockGuard guard(state.eventLock);
    state.pendingEvents.push_back(event);
  }
  state.dialog->WakeDialogThread();
}

void MonitorThread(void* demoState) {
  DemoState& state = *static_cast<DemoState*>(demoState);
  // A failed query leaves the record as it was; a successful one fills all
  // of it.
  DeviceStatus status{};
  for (;;) {
    if (state.monitorStop.load() == 1) return;
    if (!state.runtime->Pause(kStatusPollPauseMs)) return;
    if (!state.device.queryStatus(&status)) {
      if (!state.runtime->Pause(kQueryRetryPauseMs)) return;
      if (!state.device.queryStatus(&status)) break;
    }
    PostEvent(state, WorkerEventKind::kStatusRead, status);
  }
  // Given up: monitorStop stays 0.
  WorkerEvent gaveUp{WorkerEventKind::kMonitorGaveUp, DeviceStatus{}};
  gaveUp.errorCode = LastErrorCode(state);
  state.portOpen.store(false);
  PostWorkerEvent(state, gaveUp);
  state.device.closeUSBPort();
}

void ClosePortThread(void* demoState) {
  DemoState& state = *static_cast<DemoState*>(demoState);
  PostEvent(state, WorkerEventKind::kClosingStarted);
  state.runtime->Pause(kClosePortPauseMs);
  state.device.closeUSBPort();
  state.portOpen.store(false);
  PostEvent(state, WorkerEventKind::kPortClosed);
}

void ReadPictureThread(void* demoState) {
  DemoState& state = *static_cast<DemoState*>(demoState);
  WorkerEvent finished{WorkerEventKind::kReadFinished, DeviceStatus{}};
  finished.result =
      state.device.readPictureDataToBmp(state.readFileName, &finished.pictureMode, kPictureThreshold);
  if (finished.result == 0) finished.errorCode = LastErrorCode(state);
  PostWorkerEvent(state, finished);
}

}  // namespace demo
