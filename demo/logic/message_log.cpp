// AppendLog and TrimLog. The log pane counts lines as an edit control does,
// so a log of n messages (each ending in a line break) is n + 1 lines.
#include "message_log.h"

#include "control_ids.h"
#include "demo_state.h"
#include "dialog_view.h"

namespace demo {

void TrimLog(DemoState& state) {
  if (state.dialog->CountPaneLines(kLogPane) <= kLogLinesBeforeCut) return;
  // Keep the text up to and including the 300th line break: no message
  // holds a line break of its own, so that is the 300 newest messages.
  std::string::size_type end = 0;
  for (int kept = 0; kept < kLogMessagesKept; ++kept) {
    std::string::size_type lineBreak = state.logText.find("\r\n", end);
    if (lineBreak == std::string::npos) return;  // fewer messages than the cut keeps
    end = lineBreak + 2;
  }
  state.logText.erase(end);
  state.dialog->SetPaneText(kLogPane, state.logText);
}

void AppendLog(DemoState& state, const std::string& message) {
  TrimLog(state);
  state.logText.insert(0, message + "\r\n");
  state.dialog->SetPaneText(kLogPane, state.logText);
}

}  // namespace demo
