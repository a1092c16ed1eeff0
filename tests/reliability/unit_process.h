// velmora-unitsim as a child process, driven through its standard input:
// one command a line, one answer line back. Each UnitProcess has its own
// runtime folder (XDG_RUNTIME_DIR), so the test never reaches a unit it
// did not start.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace reliability {

class UnitProcess {
 public:
  // Starts the program with these arguments; true once it says it is ready.
  bool Start(const std::string& program, const std::vector<std::string>& arguments) {
    char pattern[] = "/tmp/velmora-reliability-run-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return false;
    runtimeFolder_ = pattern;
    setenv("XDG_RUNTIME_DIR", runtimeFolder_.c_str(), 1);
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      close(input[1]);
      close(output[0]);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(input[0]);
    close(output[1]);
    toUnit_ = input[1];
    fromUnit_ = output[0];
    return pid_ > 0 && ReadLine().find("ready") != std::string::npos;
  }

  // Sends one command and returns the unit's answer line.
  std::string Command(const std::string& command) {
    const std::string line = command + "\n";
    if (write(toUnit_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "";
    return ReadLine();
  }

  // Ends the unit; true when it ended normally.
  bool Stop() {
    if (pid_ <= 0) return true;
    Command("quit");
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  ~UnitProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (toUnit_ >= 0) close(toUnit_);
    if (fromUnit_ >= 0) close(fromUnit_);
    if (!runtimeFolder_.empty()) {
      const std::string command = "rm -rf '" + runtimeFolder_ + "'";
      if (std::system(command.c_str()) != 0) return;
    }
  }

 private:
  std::string ReadLine() {
    std::string line;
    char c;
    while (read(fromUnit_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  pid_t pid_ = -1;
  int toUnit_ = -1;
  int fromUnit_ = -1;
  std::string runtimeFolder_;
};

}  // namespace reliability
