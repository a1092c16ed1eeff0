// Real SANE frontends (scanimage, python3-sane) as child processes of a
// test, reaching the build's backend and nothing else:
//   SANE_CONFIG_DIR   the build's configuration folder, whose dll.conf
//                     lists velmora alone;
//   LD_LIBRARY_PATH   the folder of the backend under test (the real one,
//                     or its variant on a virtual clock), then the kit's
//                     libraries (Scalio, Carvell);
//   XDG_RUNTIME_DIR   a private runtime folder, so the test's own unit is
//                     the only one there;
//   LD_PRELOAD        in a sanitizer build, the sanitizer's runtime, for
//                     the frontends only (they are not built with it; the
//                     kit's own programs are, with the runtime inside).
// The variables are set in the test process, which the children inherit.
// Linux only.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process_linux.h"
#include "unit_process_linux.h"

namespace sane_test {

struct ClientRun {
  int exitStatus = -1;
  std::string output;
  std::string errors;
  double seconds = 0;
};

// The two builds of the backend a test can reach.
enum class Backend { kReal, kVirtualClock };

class SaneClients {
 public:
  explicit SaneClients(Backend backend) {
    const std::string folder =
        backend == Backend::kReal ? VELMORA_SANE_BACKEND_DIR : VELMORA_SANE_VIRTUAL_DIR;
    setenv("SANE_CONFIG_DIR", VELMORA_SANE_CONFIG_DIR, 1);
    setenv("LD_LIBRARY_PATH", (folder + ":" + VELMORA_BIN_DIR).c_str(), 1);
    unsetenv("SANE_DEBUG_VELMORA");
  }
  ~SaneClients() {
    for (const char* name : {"SANE_CONFIG_DIR", "LD_LIBRARY_PATH", "SANE_DEBUG_VELMORA"}) unsetenv(name);
  }
  SaneClients(const SaneClients&) = delete;
  SaneClients& operator=(const SaneClients&) = delete;

  bool Ready() const { return runtime_.Ready(); }

  // Starts a frontend (with the sanitizer's runtime when there is one).
  static bool StartClient(velmora_test::ChildProcess* child, const std::string& program,
                          const std::vector<std::string>& arguments) {
    const std::string preload = VELMORA_SANITIZER_RUNTIME;
    if (!preload.empty()) setenv("LD_PRELOAD", preload.c_str(), 1);
    const bool started = child->Start(program, arguments);
    unsetenv("LD_PRELOAD");
    return started;
  }

  // Runs a frontend to its end.
  static ClientRun Run(const std::string& program, const std::vector<std::string>& arguments) {
    return RunChild(program, arguments, true);
  }
  // Runs one of the kit's programs (built with the sanitizer if any) to its end.
  static ClientRun RunKitProgram(const std::string& program, const std::vector<std::string>& arguments) {
    return RunChild(program, arguments, false);
  }

  static ClientRun Scanimage(const std::vector<std::string>& arguments) {
    return Run(VELMORA_SCANIMAGE, arguments);
  }

 private:
  static ClientRun RunChild(const std::string& program, const std::vector<std::string>& arguments,
                            bool frontend) {
    velmora_test::ChildProcess child;
    ClientRun run;
    const auto start = std::chrono::steady_clock::now();
    if (!(frontend ? StartClient(&child, program, arguments) : child.Start(program, arguments))) return run;
    run.exitStatus = child.Wait(&run.output, &run.errors);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return run;
  }

  velmora_test::PrivateRuntimeFolder runtime_;
};

}  // namespace sane_test
