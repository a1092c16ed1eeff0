// velmora-demo: the operator's dialog for the MRK-4400 unit on Linux, the
// same dialog logic as the Windows program in a Qt window. One copy runs
// per user session: a second start brings the running copy forward
// (restored if minimised) and ends.
#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "demo_state.h"
#include "demo_window.h"
#include "device_library_binding.h"
#include "platform/library_search.h"
#include "platform/posix/runtime_folder.h"
#include "single_instance.h"
#include "velmora_version.h"
#include "worker_runtime.h"

namespace {

const char kUsage[] =
    "usage: velmora-demo [--help | --version]\n"
    "The operator's dialog for the MRK-4400 unit: open and close the port, watch\n"
    "the unit's status, read card pictures into numbered BMP files in the current\n"
    "folder and open them. It needs a display; velmora-scan reads a card without.\n";

// A display Qt can show the window on: X11, Wayland, or a platform named
// outright (offscreen, vnc, ...).
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

// Qt wants a private runtime folder and warns on the terminal when
// XDG_RUNTIME_DIR is unset; the kit's own (the still-image stand-in's,
// made 0700 and checked) serves, and the stand-in keeps using it.
void ProvideRuntimeFolder() {
  const char* value = std::getenv("XDG_RUNTIME_DIR");
  if (value != nullptr && value[0] != '\0') return;
  std::string folder;
  if (platform::posix::PrepareRuntimeFolder(&folder)) setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before Qt starts, so they need no display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("velmora-demo %s\n", VELMORA_VERSION);
    return 0;
  }
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!HasDisplay()) {
    std::fputs(
        "velmora-demo: no display to show the dialog on (DISPLAY is not set); velmora-scan reads a card "
        "without one\n",
        stderr);
    return 1;
  }
  ProvideRuntimeFolder();
  // As on Windows: libraries loaded by plain name never come from the
  // current folder, where pictures are written.
  platform::KeepCurrentDirectoryOutOfLibrarySearch();
  QApplication application(argc, argv);

  // The program's file name names the lock, as the executable's name
  // names the mutex on Windows.
  demo_qt::SingleInstance instance(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
  if (instance.Acquire() == demo_qt::SingleInstance::Start::kOtherCopyRuns) return 0;

  // The state outlives the window and the worker threads, which end
  // before the window goes (DemoWindow::done).
  demo::DemoState state;
  demo::PlatformWorkerRuntime runtime;
  demo_qt::DemoWindow window(state, runtime, devicebinding::PlatformLibraryLoader(),
                             demo_qt::SystemDesktopServices());
  QObject::connect(&instance, &demo_qt::SingleInstance::raiseRequested, &window,
                   &demo_qt::DemoWindow::BringForward);
  if (!window.Open()) return 0;  // the binding failed and its message was shown
  window.show();
  window.exec();
  return 0;
}
