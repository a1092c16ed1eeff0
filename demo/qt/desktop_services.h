// What the Qt dialog asks of the desktop: open a file with the program the
// desktop associates with it, and show a message box. The program uses the
// desktop's own; tests put recorders in their place.
#pragma once

#include <QString>
#include <functional>

#include "dialog_view.h"

class QWidget;

namespace demo_qt {

struct DesktopServices {
  // path is absolute; false when no program opened it.
  std::function<bool(const QString& path, demo::ShellOpen how)> openFile;
  // Returns when the operator has dismissed the box.
  std::function<void(QWidget* owner, const QString& text, const QString& caption)> showMessage;
};

// The desktop's default viewer (xdg-open behind QDesktopServices, handed
// the file as a URL, never through a shell) and a QMessageBox with OK.
DesktopServices SystemDesktopServices();

// Where a file the dialog logic names without a folder is found: a
// picture in the current folder, where the device library wrote it; the
// help page beside the program, as Velmora.html in place of the Windows
// help file Velmora.chm.
QString ResolveShellFile(const std::string& file, demo::ShellOpen how);

}  // namespace demo_qt
