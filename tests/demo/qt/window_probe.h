// What the Qt window tests read off and do to the real widgets, as an
// operator sees them: the command controls' states, the log pane's
// messages, the panes' texts and the picture list; clicks and keys. Also
// a recorder that stands in for the desktop's file opener and message box.
#pragma once

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

#include "desktop_services.h"

class QWidget;

namespace demo_qt_test {

// "E" or "-" for controls 1000, 1001, 1002, 1003 and 1004, e.g. "E----".
QString CommandStates(QWidget& window);
// The log pane's messages, newest (top) first.
QStringList LogMessages(QWidget& window);
QString PaneText(QWidget& window, int id);
QStringList ListEntries(QWidget& window);
QString SelectedEntry(QWidget& window);

QWidget* Control(QWidget& window, int id);
// A left click in the middle of the control.
void Click(QWidget& window, int id);

// Runs the queued wake-ups of the worker threads (and anything else
// waiting on the window's thread).
void ProcessEvents();

struct DesktopRecorder {
  std::vector<std::pair<QString, demo::ShellOpen>> opened;
  bool openSucceeds = true;                           // what the file opener answers
  std::vector<std::pair<QString, QString>> messages;  // text, caption

  demo_qt::DesktopServices Services();
};

// Checks a picture file of the device library: a BMP of 8-bit pixels with
// a 256-entry grey palette, rows padded to 4 bytes, sizes consistent with
// the file. Empty when it is one, else what is wrong.
QString CheckGreyBmp(const QString& path);

}  // namespace demo_qt_test
