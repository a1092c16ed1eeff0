// velmora-scan's work, apart from main so that tests can run it in their
// own process (with the device library linked in and a virtual clock):
// parse the command line, list the units or read cards, and return the
// exit status (exit_codes.h).
#pragma once

#include <atomic>
#include <cstdio>

#include "device_library_binding.h"

struct ScanToolContext {
  std::FILE* out;                        // the files written, -L's list, --help
  std::FILE* err;                        // messages and the progress line
  bool showProgress;                     // err is a terminal
  const std::atomic<bool>* interrupted;  // Ctrl-C: a batch ends after the card under way
  const devicebinding::LibraryLoader* loader;
};

int RunScanTool(int argc, const char* const* argv, const ScanToolContext& context);
