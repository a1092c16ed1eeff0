// velmora-demo: the operator's dialog for the MRK-4400 unit on Linux, the
// same dialog logic as the Windows program in a Qt window. One copy runs
// per user session: a second start brings the running copy forward
// (restored if minimised) and ends.
#include <QApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstring>

#include "demo_state.h"
#include "demo_window.h"
#include "device_library_binding.h"
#include "platform/library_search.h"
#include "single_instance.h"
#include "velmora_version.h"
#include "worker_runtime.h"

int main(int argc, char** argv) {
  // Answered before Qt starts, so it needs no display.
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("velmora-demo %s\n", VELMORA_VERSION);
    return 0;
  }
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
