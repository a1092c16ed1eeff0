// The Windows backend's transfers and their time limits, against a named
// pipe standing in for a pipe of the still-image driver (it opens with
// the same CreateFileA call): a read that gets no answer is cancelled at
// its limit, the handle stays usable, and a later answer is read whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace {

using platform::TransferResult;

class PipeServer {
 public:
  PipeServer() : name_("\\\\.\\pipe\\velmora-transfer-" + std::to_string(GetCurrentProcessId())) {
    pipe_ = CreateNamedPipeA(name_.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 64, 64, 0,
                             nullptr);
  }
  ~PipeServer() {
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
  }
  bool Ready() const { return pipe_ != INVALID_HANDLE_VALUE; }
  const std::string& Name() const { return name_; }
  bool Accept() { return ConnectNamedPipe(pipe_, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED; }
  bool Send(const std::string& bytes) {
    DWORD done = 0;
    return WriteFile(pipe_, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr) &&
           done == bytes.size();
  }
  std::string Receive(DWORD count) {
    std::string bytes(count, '\0');
    DWORD done = 0;
    if (!ReadFile(pipe_, &bytes[0], count, &done, nullptr)) return std::string();
    bytes.resize(done);
    return bytes;
  }

 private:
  std::string name_;
  HANDLE pipe_;
};

TEST(DeviceTransferWin32, AReadWithoutAnAnswerIsCancelledAtItsLimit) {
  PipeServer server;
  ASSERT_TRUE(server.Ready());
  const platform::FileHandle file = platform::OpenDeviceFile(server.Name().c_str());
  ASSERT_NE(file, platform::kInvalidFile);
  ASSERT_TRUE(server.Accept());

  char buffer[8] = {};
  std::uint32_t done = 99;
  const DWORD start = GetTickCount();
  EXPECT_EQ(platform::ReadDeviceFile(file, buffer, 8, &done, 300), TransferResult::kTimedOut);
  const DWORD took = GetTickCount() - start;
  EXPECT_EQ(done, 0u);
  EXPECT_GE(took + 20, 300u) << "the tick count's granularity";
  EXPECT_LT(took, 3000u);

  ASSERT_TRUE(server.Send("answered"));
  EXPECT_EQ(platform::ReadDeviceFile(file, buffer, 8, &done, 300), TransferResult::kDone);
  EXPECT_EQ(std::string(buffer, done), "answered") << "the cancelled read took nothing";

  EXPECT_EQ(platform::WriteDeviceFile(file, "\x1bN\x08", 3, &done, 300), TransferResult::kDone);
  EXPECT_EQ(done, 3u);
  EXPECT_EQ(server.Receive(3), "\x1bN\x08");
  EXPECT_TRUE(platform::CloseDeviceFile(file));
}

}  // namespace
