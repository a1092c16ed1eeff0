// The still-image stand-in end to end inside one process: the platform
// layer's client (the system backend) against the unit's socket server on
// a thread of its own; and the client against a raw peer that breaks the
// wire protocol, which must fail the transfer and never write past the
// caller's buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/platform.h"
#include "platform/posix/runtime_folder.h"
#include "platform/posix/stillimage_probe.h"
#include "platform/stillimage_wire.h"
#include "platform/thread.h"
#include "protocol/simulated_unit.h"
#include "protocol/unit_server.h"
#include "recording_scan_source.h"

namespace unitsim_test {
namespace {

namespace wire = platform::stillimage;
using platform::kInvalidFile;

const char kDevice[] = "\\\\.\\Usbscan5";
const char kStatusPipe[] = "\\\\.\\Usbscan5\\2";
const char kDataPipe[] = "\\\\.\\Usbscan5\\3";

// A private runtime folder for each test.
class RuntimeFolderScope {
 public:
  RuntimeFolderScope() {
    char pattern[] = "/tmp/velmora-socket-test-XXXXXX";
    if (mkdtemp(pattern) != nullptr) root_ = pattern;
    setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
  }
  ~RuntimeFolderScope() {
    const std::string command = "rm -rf '" + root_ + "'";
    std::system(command.c_str());
  }

 private:
  std::string root_;
};

void ServeOnThread(void* server) { static_cast<unitsim::UnitServer*>(server)->Serve(); }

class StillImageSocketTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.Start('5', &error)) << error;
    thread = platform::StartThread(ServeOnThread, &server);
    ASSERT_NE(thread, nullptr);
  }
  void TearDown() override {
    server.Stop();
    platform::JoinThread(thread);
  }
  std::string Control(const std::string& command) {
    std::string reply;
    unitsim::SendControlCommand('5', command, &reply);
    return reply;
  }

  RuntimeFolderScope folder;
  RecordingScanSource source;
  unitsim::SimulatedUnit unit{source};
  unitsim::UnitServer server{unit};
  platform::ThreadHandle thread = nullptr;
};

TEST_F(StillImageSocketTest, OpenWriteReadAndShareModeZero) {
  const platform::FileHandle device = platform::OpenDeviceFile(kDevice);
  ASSERT_NE(device, kInvalidFile);
  EXPECT_EQ(platform::OpenDeviceFile(kDevice), kInvalidFile) << "second open of an open name";
  EXPECT_EQ(platform::OpenDeviceFile("\\\\.\\Usbscan6"), kInvalidFile) << "no unit under that name";
  EXPECT_EQ(platform::OpenDeviceFile("\\\\.\\Usbscan5\\7"), kInvalidFile) << "no such pipe";

  const std::uint8_t command[] = {0x1B, 0x4E, 0x08};
  std::uint32_t done = 0;
  ASSERT_TRUE(platform::WriteDeviceFile(device, command, 3, &done));
  EXPECT_EQ(done, 3u);

  const platform::FileHandle status = platform::OpenDeviceFile(kStatusPipe);
  ASSERT_NE(status, kInvalidFile);
  EXPECT_EQ(Control("state 16"), "ok state 16 flags 0x00 plugged");
  std::uint8_t reply[12] = {};
  ASSERT_TRUE(platform::ReadDeviceFile(status, reply, 8, &done));
  EXPECT_EQ(done, 8u);
  EXPECT_EQ(reply[0], 16);
  EXPECT_EQ(source.commands, std::vector<std::uint8_t>{0x08})
      << "the write reached the unit before its reply";

  EXPECT_TRUE(platform::CloseDeviceFile(device));
  EXPECT_TRUE(platform::CloseDeviceFile(status));
  const platform::FileHandle reopened = platform::OpenDeviceFile(kDevice);
  EXPECT_NE(reopened, kInvalidFile) << "a closed name opens again";
  EXPECT_TRUE(platform::CloseDeviceFile(reopened));
}

TEST_F(StillImageSocketTest, ReadsDeliverWhatTheUnitAnswersAtThatMoment) {
  source.replies.push_back({false, {1, 2, 3}});
  source.replies.push_back({false, {}});
  source.replies.push_back({true, {}});
  const platform::FileHandle data = platform::OpenDeviceFile(kDataPipe);
  ASSERT_NE(data, kInvalidFile);
  std::uint8_t buffer[6] = {};
  std::uint32_t done = 99;
  EXPECT_TRUE(platform::ReadDeviceFile(data, buffer, 6, &done));
  EXPECT_EQ(done, 3u) << "a short answer";
  EXPECT_TRUE(platform::ReadDeviceFile(data, buffer, 6, &done));
  EXPECT_EQ(done, 0u) << "a zero-length answer";
  EXPECT_FALSE(platform::ReadDeviceFile(data, buffer, 6, &done));
  EXPECT_EQ(done, 0u) << "a failed transfer";
  EXPECT_TRUE(platform::CloseDeviceFile(data));
}

TEST_F(StillImageSocketTest, UnpluggedUnitFailsTransfersAndOpens) {
  const platform::FileHandle status = platform::OpenDeviceFile(kStatusPipe);
  ASSERT_NE(status, kInvalidFile);
  EXPECT_EQ(Control("unplug"), "ok state 0 flags 0x00 unplugged");
  std::uint8_t reply[8];
  std::uint32_t done = 99;
  EXPECT_FALSE(platform::ReadDeviceFile(status, reply, 8, &done));
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(platform::OpenDeviceFile(kDevice), kInvalidFile);
  EXPECT_TRUE(platform::CloseDeviceFile(status));
  Control("replug");
  const platform::FileHandle device = platform::OpenDeviceFile(kDevice);
  EXPECT_NE(device, kInvalidFile);
  EXPECT_TRUE(platform::CloseDeviceFile(device));
}

// A probe tells the three cases that a failed open cannot, and holds
// nothing afterwards.
TEST_F(StillImageSocketTest, ProbeTellsAFreeNameFromAHeldAndAnAbsentOne) {
  using platform::posix::ProbeStillImageName;
  using platform::posix::StillImageNameState;
  EXPECT_EQ(ProbeStillImageName(kDevice), StillImageNameState::kFree);
  EXPECT_EQ(ProbeStillImageName(kDevice), StillImageNameState::kFree) << "the probe closed again";
  const platform::FileHandle device = platform::OpenDeviceFile(kDevice);
  ASSERT_NE(device, kInvalidFile);
  EXPECT_EQ(ProbeStillImageName(kDevice), StillImageNameState::kHeld);
  EXPECT_EQ(ProbeStillImageName(kDataPipe), StillImageNameState::kFree) << "each name is held on its own";
  EXPECT_EQ(ProbeStillImageName("\\\\.\\Usbscan6"), StillImageNameState::kAbsent) << "no unit there";
  EXPECT_EQ(ProbeStillImageName("/dev/null"), StillImageNameState::kAbsent);
  Control("unplug");
  EXPECT_EQ(ProbeStillImageName(kDevice), StillImageNameState::kAbsent);
  EXPECT_TRUE(platform::CloseDeviceFile(device));
}

TEST_F(StillImageSocketTest, ASecondUnitUnderTheSameCharacterDoesNotStart) {
  RecordingScanSource otherSource;
  unitsim::SimulatedUnit other(otherSource);
  unitsim::UnitServer otherServer(other);
  std::string error;
  EXPECT_FALSE(otherServer.Start('5', &error));
  EXPECT_NE(error.find("another unit"), std::string::npos) << error;
}

// A peer that accepts one open and then answers every read with the frame
// given, whatever was asked for.
struct RawPeer {
  int listenFd = -1;
  std::vector<std::uint8_t> answer;
};

void ServeRawPeer(void* argument) {
  RawPeer* peer = static_cast<RawPeer*>(argument);
  const int fd = accept(peer->listenFd, nullptr, nullptr);
  if (fd < 0) return;
  std::uint8_t request[64];
  recv(fd, request, sizeof request, 0);  // OPEN
  std::uint8_t accepted[wire::kFrameHeaderBytes];
  wire::EncodeFrameHeader({wire::FrameType::kOpenReply, wire::kOpenAccepted, 0}, accepted);
  send(fd, accepted, sizeof accepted, MSG_NOSIGNAL);
  recv(fd, request, sizeof request, 0);  // IN
  send(fd, peer->answer.data(), peer->answer.size(), MSG_NOSIGNAL);
  recv(fd, request, sizeof request, 0);  // the client's next frame, or its close
  close(fd);
}

TEST(StillImageClientTest, ReplyLongerThanAskedFailsWithoutOverrunningTheBuffer) {
  RuntimeFolderScope scope;
  std::string folder;
  ASSERT_TRUE(platform::posix::PrepareRuntimeFolder(&folder));
  const std::string path = platform::posix::UnitSocketPath(folder, '7');
  RawPeer peer;
  peer.listenFd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  ASSERT_EQ(bind(peer.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(peer.listenFd, 1), 0);
  peer.answer.resize(wire::kFrameHeaderBytes + 16, 0xEE);
  wire::EncodeFrameHeader({wire::FrameType::kInReply, wire::kTransferDone, 16}, peer.answer.data());
  platform::ThreadHandle thread = platform::StartThread(ServeRawPeer, &peer);

  const platform::FileHandle file = platform::OpenDeviceFile("\\\\.\\Usbscan7\\2");
  ASSERT_NE(file, kInvalidFile);
  std::uint8_t buffer[12] = {};
  std::uint32_t done = 99;
  EXPECT_FALSE(platform::ReadDeviceFile(file, buffer, 8, &done));
  EXPECT_EQ(done, 0u);
  for (std::uint8_t byte : buffer) EXPECT_EQ(byte, 0);
  EXPECT_FALSE(platform::ReadDeviceFile(file, buffer, 8, &done)) << "the connection stays broken";
  EXPECT_TRUE(platform::CloseDeviceFile(file));
  platform::JoinThread(thread);
  close(peer.listenFd);
}

}  // namespace
}  // namespace unitsim_test
