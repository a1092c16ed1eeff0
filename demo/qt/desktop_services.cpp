// The desktop's file opener and message box, and where the files the
// dialog opens are looked for.
#include "desktop_services.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QUrl>

namespace demo_qt {

DesktopServices SystemDesktopServices() {
  DesktopServices services;
  services.openFile = [](const QString& path, demo::ShellOpen) {
    return QFileInfo::exists(path) && QDesktopServices::openUrl(QUrl::fromLocalFile(path));
  };
  services.showMessage = [](QWidget* owner, const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner);
    box.exec();
  };
  return services;
}

QString ResolveShellFile(const std::string& file, demo::ShellOpen how) {
  QString name = QString::fromStdString(file);
  if (how == demo::ShellOpen::kHelpFile) {
    // The help page goes with the program, not with the pictures: beside
    // it in a build, in the kit's data folder once installed.
    const QString page = QFileInfo(name).completeBaseName() + ".html";
    const QDir programFolder(QCoreApplication::applicationDirPath());
#ifdef VELMORA_INSTALLED_HELP_FOLDER
    if (!programFolder.exists(page)) {
      return QDir::cleanPath(programFolder.absoluteFilePath(VELMORA_INSTALLED_HELP_FOLDER) + "/" + page);
    }
#endif
    return programFolder.absoluteFilePath(page);
  }
  return QDir::current().absoluteFilePath(name);
}

}  // namespace demo_qt
