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
#include "failure_texts.h"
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
    AppendLog(state, WithReason(text::kOpenPortFailed, state.device));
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

namespace {

// The commands the operator could give while a read runs on its thread:
// only exit and the panes stay.
void ShowReading(DemoState& state, bool reading) {
  DialogView& dialog = *state.dialog;
  const bool open = state.portOpen.load();
  const bool entries = dialog.CountListEntries() > 0;
  dialog.EnableControl(kOpenPortButton, !reading && !open);
  dialog.EnableControl(kClosePortButton, !reading && open);
  dialog.EnableControl(kReadPictureButton, !reading && open);
  dialog.EnableControl(kPictureList, !reading && entries);
  dialog.EnableControl(kOpenPictureButton, !reading && entries);
}

void FinishRead(DemoState& state, const WorkerEvent& event) {
  state.reading = false;
  ShowReading(state, false);
  if (!event.result) {
    AppendLog(state, WithReason(text::kReadPictureFailed, event.errorCode));
    return;
  }
  DialogView& dialog = *state.dialog;
  const int pictureMode = event.pictureMode;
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

}  // namespace

void ReadPictureCommand(DemoState& state) {
  if (!IsBound(state) || state.reading) return;
  if (state.currentStatus.state != 0) {  // not idle at the monitor's last query
    AppendLog(state, std::string(text::kReadPictureFailed) + " " + text::kReasonNotIdle);
    return;
  }
  std::snprintf(state.readFileName, sizeof state.readFileName, "%d.bmp", state.pictureCounter);
  state.reading = true;
  ShowReading(state, true);
  AppendLog(state, text::kReadingPicture);
  if (!state.runtime->StartWorker(ReadPictureThread, &state)) {
    ReadPictureThread(&state);  // no thread to be had: read here, as before
    HandleWorkerEvents(state);
  }
}

void OpenPictureCommand(DemoState& state) {
  if (!state.dialog) return;
  const std::string file = state.dialog->SelectedListText() + ".bmp";
  if (!state.dialog->OpenWithShell(file, ShellOpen::kPicture)) {
    AppendLog(state, std::string(text::kOpenPictureFailed) + " " + file);
  }
}

void HelpRequest(DemoState& state, bool f1KeyDown) {
  if (!f1KeyDown || !state.dialog) return;
  if (!state.dialog->OpenWithShell(text::kHelpFile, ShellOpen::kHelpFile)) {
    AppendLog(state, std::string(text::kOpenHelpFailed) + " " + text::kHelpFile);
  }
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
        AppendLog(state, WithReason(text::kMonitorGaveUp, event.errorCode));
        dialog.SetPaneText(kStatusPane, "");
        ApplyButtonRule(dialog, ButtonEvent::kMonitorGaveUp);
        if (state.reading) ShowReading(state, true);  // the read ends first
        break;
      case WorkerEventKind::kReadFinished:
        FinishRead(state, event);
        break;
      case WorkerEventKind::kClosingStarted:
        AppendLog(state, text::kClosingPort);
        break;
      case WorkerEventKind::kPortClosed:
        ApplyButtonRule(dialog, ButtonEvent::kClosingThreadEnded);
        if (state.reading) ShowReading(state, true);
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
