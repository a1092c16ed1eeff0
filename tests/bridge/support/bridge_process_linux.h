// velmora-bridge as a child process of a test: started on a free port,
// with what it prints at start read back (port, token file, picture
// folder), and stopped with SIGTERM as a user's Ctrl+C would. Linux only.
#pragma once

#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "child_process_linux.h"

namespace bridge_test {

class BridgeProcess {
 public:
  // Starts the bridge with --port 0 and the arguments (after `launcher`'s
  // own, for a bridge run by another program: Wine); true once it is
  // ready. The token is read from the token file where that is a Linux
  // path.
  bool Start(const std::string& program, std::vector<std::string> arguments = {},
             const std::vector<std::string>& launcher = {}) {
    arguments.insert(arguments.begin(), {"--port", "0"});
    arguments.insert(arguments.begin(), launcher.begin(), launcher.end());
    if (!child_.Start(program, arguments)) return false;
    for (int lines = 0; lines < 20; ++lines) {
      std::string line = child_.ReadLine();
      if (line.empty()) return false;
      if (line.back() == '\r') line.pop_back();  // the Windows program's line ends
      startLines_ += line + "\n";
      Take(line, "velmora-bridge: listening on http://127.0.0.1:", &portText_);
      Take(line, "velmora-bridge: token file ", &tokenFile_);
      Take(line, "velmora-bridge: pictures in ", &pictureFolder_);
      if (line.find(" ready") != std::string::npos) break;
    }
    pictureFolder_ = pictureFolder_.substr(0, pictureFolder_.find(" (kept"));
    port_ = static_cast<std::uint16_t>(std::stoi(portText_.empty() ? "0" : portText_));
    std::ifstream file(tokenFile_);
    std::getline(file, token_);
    started_ = port_ != 0;
    return started_;
  }

  // The signal (SIGTERM; Wine turns SIGINT into the console's Ctrl+C),
  // then the exit status (-1 when it did not exit normally).
  int Stop(std::string* output = nullptr, int signal = SIGTERM) {
    if (!started_) return -1;
    started_ = false;
    child_.Signal(signal);
    std::string out, errors;
    const int status = child_.Wait(&out, &errors);
    if (output != nullptr) *output = out + errors;
    return status;
  }

  std::uint16_t Port() const { return port_; }
  const std::string& Token() const { return token_; }
  const std::string& TokenFile() const { return tokenFile_; }
  const std::string& PictureFolder() const { return pictureFolder_; }
  const std::string& StartLines() const { return startLines_; }

 private:
  static void Take(const std::string& line, const std::string& prefix, std::string* value) {
    if (line.rfind(prefix, 0) == 0) *value = line.substr(prefix.size());
  }

  velmora_test::ChildProcess child_;  // killed at the end if still running
  bool started_ = false;
  std::uint16_t port_ = 0;
  std::string portText_, tokenFile_, pictureFolder_, token_, startLines_;
};

}  // namespace bridge_test
