// End to end on Linux: the deliverable libVelmoraDll.so, loaded by its
// Windows name as a caller would, talks through the still-image stand-in to
// velmora-unitsim running as a separate process, which the test drives
// through the unit's standard input. Each test has a runtime folder of its
// own (XDG_RUNTIME_DIR), so no unit outside the test is ever reached.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "VelmoraDll.h"
#include "platform/platform.h"

namespace {

// velmora-unitsim as a child process with pipes to its stdin and stdout.
class UnitProcess {
 public:
  bool Start(const std::vector<std::string>& arguments) {
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0) return false;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      close(input[1]);
      close(output[0]);
      std::vector<char*> argv;
      argv.push_back(const_cast<char*>(VELMORA_UNITSIM_PROGRAM));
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

  // Sends one command and returns the unit's answer.
  std::string Command(const std::string& command) {
    const std::string line = command + "\n";
    if (write(toUnit_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "";
    return ReadLine();
  }

  // Ends the unit and waits for it; true when it ended normally.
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
};

struct VelmoraDll {
  OpenUSBPortFunction open = nullptr;
  CloseUSBPortFunction close = nullptr;
  QueryStatusFunction query = nullptr;
};

class UnitsimEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/velmora-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    runtimeDir_ = pattern;
    setenv("XDG_RUNTIME_DIR", runtimeDir_.c_str(), 1);

    library_ = platform::LoadLibraryByName("VelmoraDll.dll");
    ASSERT_NE(library_, nullptr) << "libVelmoraDll.so beside the test program";
    dll_.open = reinterpret_cast<OpenUSBPortFunction>(platform::FindLibrarySymbol(library_, "OpenUSBPort"));
    dll_.close = reinterpret_cast<CloseUSBPortFunction>(platform::FindLibrarySymbol(library_, "CloseUSBPort"));
    dll_.query = reinterpret_cast<QueryStatusFunction>(platform::FindLibrarySymbol(library_, "QueryStatus"));
    ASSERT_TRUE(dll_.open && dll_.close && dll_.query);
  }
  void TearDown() override {
    if (library_ != nullptr) {
      dll_.close();
      platform::FreeLibraryHandle(library_);
    }
    const std::string command = "rm -rf '" + runtimeDir_ + "'";
    std::system(command.c_str());
  }

  std::string runtimeDir_;
  platform::LibraryHandle library_ = nullptr;
  VelmoraDll dll_;
};

// An open port needs Scalio and Carvell beside the device library.
class UnitsimOpenPortTest : public UnitsimEndToEndTest {
 protected:
  void SetUp() override {
#ifndef VELMORA_IMAGE_LIBRARIES_BUILT
    GTEST_SKIP() << "Scalio and Carvell are not part of this build yet";
#endif
    UnitsimEndToEndTest::SetUp();
  }
};

TEST_F(UnitsimOpenPortTest, OpenQueryUnplugQueryFailsClose) {
  UnitProcess unit;
  ASSERT_TRUE(unit.Start({"--device", "0", "--state", "32", "--flags", "0x81"}));

  ASSERT_EQ(dll_.open(), 1);
  DeviceStatus status{};
  ASSERT_EQ(dll_.query(&status), 1);
  EXPECT_EQ(status.state, 32);
  EXPECT_EQ(status.headRaised, 1);
  EXPECT_EQ(status.coverRaised, 0);
  EXPECT_EQ(status.cardJam, 1);

  EXPECT_EQ(unit.Command("state 0"), "ok state 0 flags 0x81 plugged");
  ASSERT_EQ(dll_.query(&status), 1);
  EXPECT_EQ(status.state, 0) << "each status read is answered with the status of that moment";

  EXPECT_EQ(unit.Command("unplug"), "ok state 0 flags 0x81 unplugged");
  status.state = 77;
  EXPECT_EQ(dll_.query(&status), 0);
  EXPECT_EQ(status.state, 77);
  EXPECT_EQ(dll_.close(), 1);

  EXPECT_EQ(dll_.open(), 0) << "an unplugged unit's names do not open";
  unit.Command("replug");
  EXPECT_EQ(dll_.open(), 1);
  EXPECT_EQ(dll_.close(), 1);
  EXPECT_TRUE(unit.Stop());
}

TEST_F(UnitsimOpenPortTest, OpenNamesStayHeldUntilClosed) {
  UnitProcess unit;
  ASSERT_TRUE(unit.Start({"--device", "A"}));
  ASSERT_EQ(dll_.open(), 1);
  EXPECT_EQ(platform::OpenDeviceFile("\\\\.\\UsbscanA"), platform::kInvalidFile) << "share mode 0";
  EXPECT_EQ(platform::OpenDeviceFile("\\\\.\\UsbscanA\\2"), platform::kInvalidFile);
  ASSERT_EQ(dll_.close(), 1);

  const platform::FileHandle device = platform::OpenDeviceFile("\\\\.\\UsbscanA");
  EXPECT_NE(device, platform::kInvalidFile) << "free again after the close";
  EXPECT_TRUE(platform::CloseDeviceFile(device));
  EXPECT_TRUE(unit.Stop());
}

TEST_F(UnitsimEndToEndTest, NoUnitListeningOpenFailsAndCloseSucceeds) {
  EXPECT_EQ(dll_.open(), 0);
  EXPECT_EQ(dll_.close(), 1);
  DeviceStatus status{};
  EXPECT_EQ(dll_.query(&status), 0);
}

}  // namespace
