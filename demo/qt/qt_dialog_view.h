// The dialog logic's view over the Qt window: controls found by their ids
// (each control's object name is its id), the panes, the picture list, the
// message box and the file opener. The worker threads only queue a wake-up
// on the window's thread, which never waits, so the window can wait for
// them when it closes.
#pragma once

#include <QString>
#include <atomic>
#include <functional>
#include <string>

#include "desktop_services.h"
#include "dialog_view.h"

class QComboBox;
class QWidget;

namespace demo_qt {

class QtDialogView : public demo::DialogView {
 public:
  // onWake runs on the window's thread after each wake-up.
  QtDialogView(QWidget& window, DesktopServices desktop, std::function<void()> onWake);

  void EnableControl(int id, bool enabled) override;
  void SetPaneText(int id, const std::string& text) override;
  int CountPaneLines(int id) override;
  void AddListEntry(const std::string& entry) override;
  int CountListEntries() override;
  void SelectListEntry(int index) override;
  std::string SelectedListText() override;
  void ShowMessageBox(const std::string& text, const std::string& caption) override;
  bool OpenWithShell(const std::string& file, demo::ShellOpen how) override;
  void WakeDialogThread() override;

 private:
  QWidget* Control(int id) const;
  QComboBox* PictureList() const;

  QWidget& window_;
  DesktopServices desktop_;
  std::function<void()> onWake_;
  std::atomic<bool> wakePosted_{false};  // one wake-up queued at a time
};

// The logic's texts break lines with "\r\n"; a Qt text document with "\n".
QString PaneTextFromLogic(const std::string& text);

}  // namespace demo_qt
