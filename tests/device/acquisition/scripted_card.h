// Scripts a card for the scripted unit: the status replies of pipe 2 and
// the replies and picture data of pipe 3 that one ReadPictureDataToBmp
// reads, in the order it reads them, and the exports' fixture around it
// (port open on device 0, Scalio's real scaler and a recording Carvell).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "VelmoraDll.h"
#include "fake_image_libraries.h"
#include "file_bytes.h"
#include "platform/testing/scripted_unit.h"
#include "scratch_folder.h"
#include "state/device_state.h"

namespace acquisition_test {

using platform::testing::ReadReply;
using platform::testing::ScriptedUnit;
using velmora_test::ReadFileBytes;
using velmora_test::ScratchFolder;
using velmora_test::U16At;
using velmora_test::U32At;

inline const std::string kDeviceName = ScriptedUnit::DeviceName('0');
inline const std::string kStatusPipeName = ScriptedUnit::PipeName('0', '2');
inline const std::string kDataPipeName = ScriptedUnit::PipeName('0', '3');

inline std::vector<std::uint8_t> StatusReplyBytes(std::uint8_t state, bool ready) {
  return {state, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(ready ? 1 : 0), 0};
}

inline std::vector<std::uint8_t> PictureReplyBytes(int width, int height, std::uint8_t sideCode = 0) {
  return {static_cast<std::uint8_t>(width),
          static_cast<std::uint8_t>(width >> 8),
          static_cast<std::uint8_t>(height),
          static_cast<std::uint8_t>(height >> 8),
          sideCode,
          0};
}

inline std::vector<std::uint8_t> CommandPacket(std::uint8_t requestCode) { return {0x1B, 0x4E, requestCode}; }

// One side of the card: its size, its grey level, and the poll at which the
// unit raises the ready bit for it (1: at once).
struct ScriptedSide {
  int width = 300;
  int height = 150;
  std::uint8_t grey = 200;
  int readyAtPoll = 1;
};

// Queues the polls of one ready wait: readyAtPoll - 1 replies without the
// ready bit, then one with it (none when readyAtPoll exceeds the polls).
inline void QueueReadyPolls(ScriptedUnit& unit, int readyAtPoll, std::uint8_t state = 0) {
  for (int poll = 1; poll < readyAtPoll; ++poll) {
    unit.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(state, false)));
  }
  unit.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(state, true)));
}

inline void QueueSide(ScriptedUnit& unit, const ScriptedSide& side) {
  QueueReadyPolls(unit, side.readyAtPoll);
  unit.QueueRead(kDataPipeName, ReadReply::Bytes(PictureReplyBytes(side.width, side.height)));
  unit.QueueRead(kDataPipeName, ReadReply::Bytes(std::vector<std::uint8_t>(
                                    std::size_t(side.width) * side.height, side.grey)));
}

// The idle status, the picture query's answer and each side.
inline void QueueCard(ScriptedUnit& unit, std::uint8_t sideCode, const std::vector<ScriptedSide>& sides,
                      int queryReadyAtPoll = 1) {
  unit.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(0, false)));
  QueueReadyPolls(unit, queryReadyAtPoll);
  unit.QueueRead(kDataPipeName, ReadReply::Bytes(PictureReplyBytes(0, 0, sideCode)));
  for (const ScriptedSide& side : sides) QueueSide(unit, side);
}

// The exports with the port open on a scripted unit under device 0.
class PortOpenTest : public testing::Test {
 protected:
  void SetUp() override {
    fakeLibraries = FakeImageLibraries{};
    unit_.AttachUnit('0');
    unit_.AddFakeLibrary("Scalio.dll", {{"ScalioFileMode", reinterpret_cast<void*>(&ScalioFileMode)}});
    unit_.AddFakeLibrary("Carvell.dll", {{"Carvell", reinterpret_cast<void*>(&FakeCarvell)},
                                         {"CarvellEx", reinterpret_cast<void*>(&FakeCarvellEx)}});
    ASSERT_EQ(OpenUSBPort(), 1);
    unit_.ClearEvents();
  }
  void TearDown() override {
    EXPECT_EQ(device::deviceState.pictureBlocksHeld, 0);
    EXPECT_EQ(CloseUSBPort(), 1);
  }

  int Read(const std::string& name, int* pictureMode, int threshold = 80) {
    return ReadPictureDataToBmp(folder_.File(name).c_str(), pictureMode, threshold);
  }
  std::vector<std::vector<std::uint8_t>> Commands() const { return unit_.WritesTo(kDeviceName); }

  ScriptedUnit unit_;
  ScratchFolder folder_;
};

}  // namespace acquisition_test
