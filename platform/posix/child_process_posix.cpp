// Child processes on Linux (see platform/child_process.h): posix_spawn
// with a pipe as the child's standard output and /dev/null as its input.
#include "platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

extern char** environ;

namespace platform {

// Made by StartChildProcess; WaitChildProcess closes the descriptor and deletes the record, so a
// handle is dead after that call.
struct ChildRecord {
  pid_t pid;
  int output;  // the read end of the child's standard output
};

ChildHandle StartChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                              std::string* error) {
  int pipeEnds[2];
  // Close-on-exec keeps both ends out of the started program; the dup2 copy on its standard output
  // does not carry the flag and stays open.
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    *error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // Returns the error number itself instead of setting errno, and takes program as a path, with no
  // PATH search.
  const int started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While this copy of the write end stayed open, ReadChildOutput would never see the end of the
  // output.
  close(pipeEnds[1]);
  if (started != 0) {
    close(pipeEnds[0]);
    *error = "cannot start " + program + ": " + std::strerror(started);
    return nullptr;
  }
  return new ChildRecord{pid, pipeEnds[0]};
}

// Blocks until some output comes; 0 means the end of output, but also a null handle, a size below
// 1 or a read error.
int ReadChildOutput(ChildHandle child, char* buffer, int size) {
  if (child == nullptr || size <= 0) return 0;
  for (;;) {
    const ssize_t got = read(child->output, buffer, static_cast<std::size_t>(size));
    if (got >= 0) return static_cast<int>(got);
    if (errno != EINTR) return 0;
  }
}

int WaitChildProcess(ChildHandle child) {
  if (child == nullptr) return -1;
  // Closed before the wait, so a child still writing gets a broken pipe instead of blocking
  // forever on a full one.
  close(child->output);
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(child->pid, &status, 0);
  } while (waited < 0 && errno == EINTR);
  delete child;
  // Exit code 3 comes back as 3; a child ended by a signal gives -1.
  if (waited < 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::string RunningProgramPath() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace platform
