// A program of the kit as a child process of a test, with pipes to its
// standard input, output and error. Linux only.
#pragma once

#include <csignal>
#include <cstddef>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace velmora_test {

class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts program with arguments, its standard input, output and error
  // each on a pipe of ours.
  bool Start(const std::string& program, const std::vector<std::string>& arguments) {
    int input[2], output[2], error[2];
    if (pipe(input) != 0 || pipe(output) != 0 || pipe(error) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      dup2(error[1], STDERR_FILENO);
      for (int fd : {input[0], input[1], output[0], output[1], error[0], error[1]}) close(fd);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(program.c_str()));
      for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(input[0]);
    close(output[1]);
    close(error[1]);
    toChild_ = input[1];
    fromChild_ = output[0];
    errorsOfChild_ = error[0];
    return pid_ > 0;
  }

  // One line of the child's standard output (or error), without its end;
  // what there is when the child closes it.
  std::string ReadLine() { return ReadLineFrom(fromChild_); }
  std::string ReadErrorLine() { return ReadLineFrom(errorsOfChild_); }

  // Sends one line and returns the answer line.
  std::string Command(const std::string& command) {
    const std::string line = command + "\n";
    if (write(toChild_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "";
    return ReadLine();
  }

  // Sends the child a signal (SIGTERM: ask it to stop; SIGINT: as an
  // operator's Ctrl-C).
  void Signal(int signal) {
    if (pid_ > 0) kill(pid_, signal);
  }

  // Waits for the child to end; its exit status, with all it wrote.
  int Wait(std::string* output, std::string* errors) {
    close(toChild_);
    toChild_ = -1;
    *output = ReadAll(fromChild_);
    *errors = ReadAll(errorsOfChild_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  ~ChildProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    for (int fd : {toChild_, fromChild_, errorsOfChild_}) {
      if (fd >= 0) close(fd);
    }
  }

 private:
  static std::string ReadLineFrom(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  static std::string ReadAll(int fd) {
    std::string all;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) all.append(buffer, static_cast<std::size_t>(got));
    return all;
  }

  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  int errorsOfChild_ = -1;
};

}  // namespace velmora_test
