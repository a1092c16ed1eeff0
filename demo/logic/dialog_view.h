// What the dialog logic needs from a window system: the dialog's controls
// by id, its message box, the shell, and a way to wake the dialog's thread.
//
// Every call except WakeDialogThread is made on the dialog's thread only.
// Texts are UTF-8.
#pragma once

#include <string>

namespace demo {

enum class ShellOpen {
  kPicture,   // no owner window, shown normally
  kHelpFile,  // the dialog as owner, shown
};

class DialogView {
 public:
  virtual ~DialogView() = default;

  virtual void EnableControl(int id, bool enabled) = 0;
  // Replaces the whole text of a pane (an edit control).
  virtual void SetPaneText(int id, const std::string& text) = 0;
  // Lines as an edit control counts them: n line breaks make n + 1 lines.
  virtual int CountPaneLines(int id) = 0;

  // The picture list.
  virtual void AddListEntry(const std::string& entry) = 0;
  virtual int CountListEntries() = 0;
  virtual void SelectListEntry(int index) = 0;
  virtual std::string SelectedListText() = 0;  // empty when nothing is selected

  // A message box owned by the dialog with an OK button only; returns when
  // the operator has dismissed it.
  virtual void ShowMessageBox(const std::string& text, const std::string& caption) = 0;
  // Opens a file with the program the system associates with it; false
  // when no program took it.
  virtual bool OpenWithShell(const std::string& file, ShellOpen how) = 0;

  // May be called from any thread and never waits: asks the dialog's thread
  // to call HandleWorkerEvents soon.
  virtual void WakeDialogThread() = 0;
};

}  // namespace demo
