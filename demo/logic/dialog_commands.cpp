// The dialog's commands and its handling of the worker threads' events.
#include "dialog_commands.h"

#include <cstdio>
#include <deque>
#include <string>

#include "binding_messages.h"
#include "button_rules.h"
#include "control_ids.h"
#include "demo_state.h"
#include "demo_texts.h"
#include "dialog_view.h"
#include "message_log.h"
#include "status_text.h"
#include "worker_runtime.h"
#include "worker_threads.h"

namespace demo {

bool OpenDialog(DemoState& state, DialogView& dialog, WorkerRuntime& runtime,
                const devicebinding::LibraryLoader& loader) {
  state.dialog = &dialog;
  state.runtime = &runtime;
  const devicebinding::BindingResult bound =
      devicebinding::BindDeviceLibrary(loader, &state.deviceLibrary, &state.device);
  if (bound != devicebinding::BindingResult::kBound) {
    dialog.ShowMessageBox(BindingFailureMessage(bound), text::kProgramName);
    return false;
  }
  ApplyButtonRule(dialog, ButtonEvent::kDialogOpened);
  return true;
}

namespace {

// The commands come only from an open dialog whose binding succeeded; a
// command that arrives otherwise does nothing.
bool IsBound(const DemoState& state) { return state.dialog && state.device.readPictureDataToBmp; }

}  // namespace

void OpenPortCommand(DemoState& state) {
  if (!IsBound(state)) return;
  if (!state.device.openUSBPort()) {
    AppendLog(state, text::kOpenPortFailed);
    return;
  }
  ApplyButtonRule(*state.dialog, ButtonEvent::kOpenPortSucceeded);
  state.portOpen.store(true);
  state.monitorStop.store(0);
  state.runtime->StartWorker(MonitorThread, &state);
  AppendLog(state, text::kOpenPortSucceeded);
}

void ClosePortCommand(DemoState& state) {
  if (!IsBound(state)) return;
  state.monitorStop.store(1);
  state.runtime->StartWorker(ClosePortThread, &state);
}

void ReadPictureCommand(DemoState& state) {
  if (!IsBound(state)) return;
  DialogView& dialog = *state.dialog;
  if (state.currentStatus.state != 0) {  // not idle at the monitor's last query
    AppendLog(state, text::kReadPictureFailed);
    return;
  }
  char fileName[32];
  std::snprintf(fileName, sizeof fileName, "%d.bmp", state.pictureCounter);
  int pictureMode = 0;
  if (!state.device.readPictureDataToBmp(fileName, &pictureMode, kPictureThreshold)) {
    AppendLog(state, text::kReadPictureFailed);
    return;
  }
  AppendLog(state, text::kReadPictureSucceeded);
  const std::string number = std::to_string(state.pictureCounter);
  if (pictureMode == 1) {
    dialog.AddListEntry(number);
  } else {  // two pictures: the device library wrote N-0.bmp and N-1.bmp
    dialog.AddListEntry(number + "-0");
    dialog.AddListEntry(number + "-1");
  }
  const int entries = dialog.CountListEntries();
  dialog.SelectListEntry(pictureMode != 1 && entries >= 2 ? entries - 2 : entries - 1);
  ApplyButtonRule(dialog, ButtonEvent::kReadPictureSucceeded);
  ++state.pictureCounter;
}

void OpenPictureCommand(DemoState& state) {
  if (!state.dialog) return;
  state.dialog->OpenWithShell(state.dialog->SelectedListText() + ".bmp", ShellOpen::kPicture);
}

void HelpRequest(DemoState& state, bool f1KeyDown) {
  if (f1KeyDown && state.dialog) state.dialog->OpenWithShell(text::kHelpFile, ShellOpen::kHelpFile);
}

void ShowStatus(DemoState& state) { state.dialog->SetPaneText(kStatusPane, StatusText(state.currentStatus)); }

void HandleWorkerEvents(DemoState& state) {
  if (!state.dialog) return;
  std::deque<WorkerEvent> events;
  {
    platform::LockGuard guard(state.eventLock);
    events.swap(state.pendingEvents);
  }
  DialogView& dialog = *state.dialog;
  for (const WorkerEvent& event : events) {
    switch (event.kind) {
      case WorkerEventKind::kStatusRead:
        state.currentStatus = event.status;
        ShowStatus(state);
        break;
      case WorkerEventKind::kMonitorGaveUp:
        AppendLog(state, text::kMonitorGaveUp);
        dialog.SetPaneText(kStatusPane, "");
        ApplyButtonRule(dialog, ButtonEvent::kMonitorGaveUp);
        break;
      case WorkerEventKind::kClosingStarted:
        AppendLog(state, text::kClosingPort);
        break;
      case WorkerEventKind::kPortClosed:
        ApplyButtonRule(dialog, ButtonEvent::kClosingThreadEnded);
        AppendLog(state, text::kPortClosed);
        dialog.SetPaneText(kStatusPane, "");
        break;
    }
  }
}

void CloseDialog(DemoState& state, const devicebinding::LibraryLoader& loader) {
  state.monitorStop.store(1);
  if (state.runtime) state.runtime->EndWorkers();
  if (state.portOpen.exchange(false)) state.device.closeUSBPort();
  {
    platform::LockGuard guard(state.eventLock);
    state.pendingEvents.clear();  // the dialog that would show them is going
  }
  devicebinding::ReleaseDeviceLibrary(loader, &state.deviceLibrary, &state.device);
}

}  // namespace demo
