// The worker threads of the demo program: the status monitor, which
// queries the unit once a second while the port is open, the closing
// thread, which closes the port 3 s after the close port click, and the
// read thread of each read picture click. Each takes the DemoState as its
// argument and reports through WorkerEvents.
#pragma once

#include <cstdint>

namespace demo {

struct DemoState;
struct WorkerEvent;

constexpr std::uint32_t kStatusPollPauseMs = 1000;  // before each status query
constexpr std::uint32_t kQueryRetryPauseMs = 1000;  // before the one retry of a failed query
constexpr std::uint32_t kClosePortPauseMs = 3000;   // before the closing thread closes the port

// Until monitorStop is 1: pause, query (a failure is retried once after a
// pause) and hand the status to the dialog. Two failures in a row: the
// monitor gives up, hands that to the dialog and closes the port itself.
void MonitorThread(void* demoState);

// Hands "closing" to the dialog, pauses, closes the port and hands
// "closed" to the dialog.
void ClosePortThread(void* demoState);

// Reads the card's pictures into readFileName, off the dialog's thread,
// and hands the result (with the library's reason) to the dialog.
void ReadPictureThread(void* demoState);

// Queues an event for the dialog's thread and wakes it; any thread.
void PostWorkerEvent(DemoState& state, const WorkerEvent& event);

}  // namespace demo
