// velmora-unitsim as a child process of a test, driven through its
// standard input (one command a line, one answer line back), and a private
// runtime folder for the still-image stand-in, so that a test reaches only
// the unit it started. Linux only.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/wait.h>

#include "child_process_linux.h"

namespace velmora_test {

class UnitProcess {
 public:
  // Starts the unit with these arguments; true once it says it is ready.
  bool Start(const std::string& program, const std::vector<std::string>& arguments) {
    return child_.Start(program, arguments) && child_.ReadLine().find(" ready ") != std::string::npos;
  }
  // Sends one command and returns the unit's answer line.
  std::string Command(const std::string& command) { return child_.Command(command); }
  // Tells the unit to quit and waits for it; true when it ended normally.
  bool Stop() {
    child_.Command("quit");
    std::string output, errors;
    return child_.Wait(&output, &errors) == 0;
  }

 private:
  ChildProcess child_;  // killed at the end if still running
};

// XDG_RUNTIME_DIR pointed at a fresh folder for this object's lifetime;
// children inherit it.
class PrivateRuntimeFolder {
 public:
  PrivateRuntimeFolder() {
    char pattern[] = "/tmp/velmora-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) path_ = pattern;
    if (!path_.empty()) setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
  }
  ~PrivateRuntimeFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
  PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

  bool Ready() const { return !path_.empty(); }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace velmora_test
