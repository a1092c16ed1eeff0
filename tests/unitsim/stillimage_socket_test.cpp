// The still-image stand-in end to end inside one process: the platform
// layer's client (the system backend) against the unit's socket server on
// a thread of its own; and the client against a raw peer that breaks the
// wire protocol, which must fail the transfer and never write past the
// caller's buffer, or that answers late, never or half way, which must
// end the transfer at its time limit.
#include <gtest/gtest.h>

#include <chrono>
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
constexpr std::uint32_t kLimit = 5000;  // each transfer's time limit, milliseconds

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
  ASSERT_EQ(platform::WriteDeviceFile(device, command, 3, &done, kLimit), platform::TransferResult::kDone);
  EXPECT_EQ(done, 3u);

  const platform::FileHandle status = platform::OpenDeviceFile(kStatusPipe);
  ASSERT_NE(status, kInvalidFile);
  EXPECT_EQ(Control("state 16"), "ok state 16 flags 0x00 plugged");
  std::uint8_t reply[12] = {};
  ASSERT_EQ(platform::ReadDeviceFile(status, reply, 8, &done, kLimit), platform::TransferResult::kDone);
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
  EXPECT_EQ(platform::ReadDeviceFile(data, buffer, 6, &done, kLimit), platform::TransferResult::kDone);
  EXPECT_EQ(done, 3u) << "a short answer";
  EXPECT_EQ(platform::ReadDeviceFile(data, buffer, 6, &done, kLimit), platform::TransferResult::kDone);
  EXPECT_EQ(done, 0u) << "a zero-length answer";
  EXPECT_EQ(platform::ReadDeviceFile(data, buffer, 6, &done, kLimit), platform::TransferResult::kFailed);
  EXPECT_EQ(done, 0u) << "a failed transfer";
  EXPECT_TRUE(platform::CloseDeviceFile(data));
}

TEST_F(StillImageSocketTest, UnpluggedUnitFailsTransfersAndOpens) {
  const platform::FileHandle status = platform::OpenDeviceFile(kStatusPipe);
  ASSERT_NE(status, kInvalidFile);
  EXPECT_EQ(Control("unplug"), "ok state 0 flags 0x00 unplugged");
  std::uint8_t reply[8];
  std::uint32_t done = 99;
  EXPECT_EQ(platform::ReadDeviceFile(status, reply, 8, &done, kLimit), platform::TransferResult::kFailed);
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

// A peer that accepts one open and then answers the first read with the
// bytes given (after a delay), whatever was asked for.
struct RawPeer {
  int listenFd = -1;
  std::vector<std::uint8_t> answer;
  int delayMilliseconds = 0;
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
  if (peer->delayMilliseconds > 0) usleep(static_cast<useconds_t>(peer->delayMilliseconds) * 1000);
  if (!peer->answer.empty()) send(fd, peer->answer.data(), peer->answer.size(), MSG_NOSIGNAL);
  while (recv(fd, request, sizeof request, 0) > 0) {
  }  // until the client closes or shuts the connection down
  close(fd);
}

// The peer's socket under device character '7', listening, in a private
// runtime folder; the peer serves one connection on a thread.
class RawPeerScope {
 public:
  explicit RawPeerScope(RawPeer* peer) : peer_(peer) {
    std::string folder;
    if (!platform::posix::PrepareRuntimeFolder(&folder)) return;
    const std::string path = platform::posix::UnitSocketPath(folder, '7');
    peer->listenFd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    ready_ = bind(peer->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
             listen(peer->listenFd, 1) == 0;
    if (ready_) thread_ = platform::StartThread(ServeRawPeer, peer);
  }
  ~RawPeerScope() {
    platform::JoinThread(thread_);
    close(peer_->listenFd);
  }
  bool Ready() const { return ready_ && thread_ != nullptr; }

 private:
  RuntimeFolderScope folder_;
  RawPeer* peer_;
  bool ready_ = false;
  platform::ThreadHandle thread_ = nullptr;
};

std::vector<std::uint8_t> InReply(std::uint32_t payloadBytes, std::size_t sent, std::uint8_t fill) {
  std::vector<std::uint8_t> frame(wire::kFrameHeaderBytes + sent, fill);
  wire::EncodeFrameHeader({wire::FrameType::kInReply, wire::kTransferDone, payloadBytes}, frame.data());
  return frame;
}

TEST(StillImageClientTest, ReplyLongerThanAskedFailsWithoutOverrunningTheBuffer) {
  RawPeer peer;
  peer.answer = InReply(16, 16, 0xEE);
  RawPeerScope scope(&peer);
  ASSERT_TRUE(scope.Ready());

  const platform::FileHandle file = platform::OpenDeviceFile("\\\\.\\Usbscan7\\2");
  ASSERT_NE(file, kInvalidFile);
  std::uint8_t buffer[12] = {};
  std::uint32_t done = 99;
  EXPECT_EQ(platform::ReadDeviceFile(file, buffer, 8, &done, kLimit), platform::TransferResult::kFailed);
  EXPECT_EQ(done, 0u);
  for (std::uint8_t byte : buffer) EXPECT_EQ(byte, 0);
  EXPECT_EQ(platform::ReadDeviceFile(file, buffer, 8, &done, kLimit), platform::TransferResult::kFailed)
      << "the connection stays broken";
  EXPECT_TRUE(platform::CloseDeviceFile(file));
}

// A transfer whose answer does not come in full within its limit is given
// up after the limit, and the connection with it: the late answer can
// never be taken for the answer to a later transfer.
TEST(StillImageClientTest, AnAnswerOutOfTimeEndsTheTransferAtItsLimit) {
  constexpr std::uint32_t kShortLimit = 200;
  struct Case {
    const char* what;
    std::vector<std::uint8_t> answer;
    int delayMilliseconds;
    platform::TransferResult result;
  };
  const Case cases[] = {
      {"no answer", {}, 0, platform::TransferResult::kTimedOut},
      {"half an answer, then nothing", InReply(8, 4, 0x11), 0, platform::TransferResult::kTimedOut},
      {"an answer later than the limit", InReply(8, 8, 0x22), 600, platform::TransferResult::kTimedOut},
      {"an answer within the limit", InReply(8, 8, 0x33), 50, platform::TransferResult::kDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawPeer peer;
    peer.answer = c.answer;
    peer.delayMilliseconds = c.delayMilliseconds;
    RawPeerScope scope(&peer);
    ASSERT_TRUE(scope.Ready());
    const platform::FileHandle file = platform::OpenDeviceFile("\\\\.\\Usbscan7\\3");
    ASSERT_NE(file, kInvalidFile);
    std::uint8_t buffer[8] = {};
    std::uint32_t done = 99;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(platform::ReadDeviceFile(file, buffer, 8, &done, kShortLimit), c.result);
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    if (c.result == platform::TransferResult::kTimedOut) {
      EXPECT_EQ(done, 0u);
      EXPECT_GE(took, kShortLimit);
      EXPECT_EQ(platform::ReadDeviceFile(file, buffer, 8, &done, kShortLimit),
                platform::TransferResult::kFailed)
          << "the connection was given up with the transfer";
    } else {
      EXPECT_EQ(done, 8u);
      EXPECT_EQ(buffer[7], 0x33);
    }
    EXPECT_LT(took, kShortLimit + 1000);
    EXPECT_TRUE(platform::CloseDeviceFile(file));
  }
}

}  // namespace
}  // namespace unitsim_test
