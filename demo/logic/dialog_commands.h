// The demo dialog's behaviour, apart from any window system: what happens
// when it opens, on each command, when a worker thread reports, and when it
// closes. Every function runs on the dialog's thread.
#pragma once

#include "device_library_binding.h"

namespace demo {

class DialogView;
class WorkerRuntime;
struct DemoState;

constexpr int kPictureThreshold = 80;  // brightness threshold of every read

// Records the dialog and the runtime, binds the device library and sets
// the controls' first states. On a binding failure shows its message in a
// message box captioned with the program's name and returns false: the
// program then ends.
bool OpenDialog(DemoState& state, DialogView& dialog, WorkerRuntime& runtime,
                const devicebinding::LibraryLoader& loader);

// Button 1000: opens the port and starts the monitor.
void OpenPortCommand(DemoState& state);
// Button 1001: tells the monitor to stop and starts a closing thread.
void ClosePortCommand(DemoState& state);
// Button 1002: reads the card's pictures into N.bmp, or N-0.bmp and N-1.bmp.
void ReadPictureCommand(DemoState& state);
// Button 1004: opens the selected picture with the shell.
void OpenPictureCommand(DemoState& state);
// A help request: opens the help file when it came from the F1 key.
void HelpRequest(DemoState& state, bool f1KeyDown);

// Writes the status text of currentStatus into the status pane.
void ShowStatus(DemoState& state);

// Shows what the worker threads have handed over since the last call.
void HandleWorkerEvents(DemoState& state);

// Before the dialog goes: stops the monitor, waits for the worker threads
// to end, closes the port if it is still open, and only then frees the
// device library, so no thread calls into a freed library.
void CloseDialog(DemoState& state, const devicebinding::LibraryLoader& loader);

}  // namespace demo
