// velmora-scan: reads cards from the unit into picture files (see
// scan_tool.h; velmora-scan --help). Ctrl-C during a batch ends it after
// the card under way; a second Ctrl-C ends the program at once.
#include <atomic>
#include <csignal>
#include <cstdio>

#ifdef _WIN32
#include <io.h>
#define VELMORA_ISATTY _isatty
#define VELMORA_FILENO _fileno
#else
#include <unistd.h>
#define VELMORA_ISATTY isatty
#define VELMORA_FILENO fileno
#endif

#include "device_library_binding.h"
#include "platform/library_search.h"
#include "scan_tool.h"

namespace {

std::atomic<bool> interrupted{false};

extern "C" void OnInterrupt(int) {
  interrupted.store(true);
  std::signal(SIGINT, SIG_DFL);
}

}  // namespace

int main(int argc, char** argv) {
  platform::KeepCurrentDirectoryOutOfLibrarySearch();
  std::signal(SIGINT, OnInterrupt);
  const ScanToolContext context = {stdout, stderr, VELMORA_ISATTY(VELMORA_FILENO(stderr)) != 0, &interrupted,
                                   &devicebinding::PlatformLibraryLoader()};
  return RunScanTool(argc, argv, context);
}
