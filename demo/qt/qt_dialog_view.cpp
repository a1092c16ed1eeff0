// QtDialogView: the DialogView calls carried out on the Qt widgets.
#include "qt_dialog_view.h"

#include <QComboBox>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QWidget>
#include <utility>

#include "control_ids.h"

namespace demo_qt {

QString PaneTextFromLogic(const std::string& text) {
  QString pane = QString::fromStdString(text);
  pane.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return pane;
}

QtDialogView::QtDialogView(QWidget& window, DesktopServices desktop, std::function<void()> onWake)
    : window_(window), desktop_(std::move(desktop)), onWake_(std::move(onWake)) {}

QWidget* QtDialogView::Control(int id) const {
  return window_.findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

QComboBox* QtDialogView::PictureList() const { return qobject_cast<QComboBox*>(Control(demo::kPictureList)); }

void QtDialogView::EnableControl(int id, bool enabled) {
  if (QWidget* control = Control(id)) control->setEnabled(enabled);
}

void QtDialogView::SetPaneText(int id, const std::string& text) {
  if (auto* pane = qobject_cast<QPlainTextEdit*>(Control(id))) pane->setPlainText(PaneTextFromLogic(text));
}

int QtDialogView::CountPaneLines(int id) {
  // One block per line: n line breaks make n + 1 blocks, as an edit
  // control counts lines (the panes never wrap).
  auto* pane = qobject_cast<QPlainTextEdit*>(Control(id));
  return pane ? pane->document()->blockCount() : 0;
}

void QtDialogView::AddListEntry(const std::string& entry) {
  PictureList()->addItem(QString::fromStdString(entry));
}

int QtDialogView::CountListEntries() { return PictureList()->count(); }

void QtDialogView::SelectListEntry(int index) { PictureList()->setCurrentIndex(index); }

std::string QtDialogView::SelectedListText() {
  QComboBox* list = PictureList();
  return list->currentIndex() < 0 ? std::string() : list->currentText().toStdString();
}

void QtDialogView::ShowMessageBox(const std::string& text, const std::string& caption) {
  desktop_.showMessage(&window_, QString::fromStdString(text), QString::fromStdString(caption));
}

bool QtDialogView::OpenWithShell(const std::string& file, demo::ShellOpen how) {
  return desktop_.openFile(ResolveShellFile(file, how), how);
}

void QtDialogView::WakeDialogThread() {
  if (wakePosted_.exchange(true)) return;  // a wake-up is already on its way
  QMetaObject::invokeMethod(
      &window_,
      [this] {
        // Cleared before the events are handled, so an event posted while
        // they are shown queues a new wake-up.
        wakePosted_.store(false);
        onWake_();
      },
      Qt::QueuedConnection);
}

}  // namespace demo_qt
