// The message log: the newest message on top, cut back to the 300 newest
// messages once the log pane holds more than 500 lines.
//
// Called on the dialog's thread only; worker threads hand their messages
// to it as WorkerEvents (demo_state.h), so the log shows them in the order
// in which they were handed over and nothing ever waits under a lock.
#pragma once

#include <string>

namespace demo {

struct DemoState;

constexpr int kLogLinesBeforeCut = 500;  // lines of the pane above which it is cut
constexpr int kLogMessagesKept = 300;    // newest messages kept by the cut

// Adds message on top of the log and shows the whole log in the log pane.
void AppendLog(DemoState& state, const std::string& message);

// Cuts the log back to its 300 newest messages when the log pane counts
// more than 500 lines, and shows the shortened log. Called by AppendLog.
void TrimLog(DemoState& state);

}  // namespace demo
