// Opening and closing the port through OpenUSBPort and CloseUSBPort: the
// device search over the twenty names, the pipes, the partly opened port,
// failing and repeated closes, and opening a port that is already open.
#include "VelmoraDll.h"
#include "scripted_port_fixture.h"

namespace device_test {
namespace {

const char kSearchOrder[] = "0123456789:;<=>?@ABC";

std::vector<std::string> DeviceNamesUpTo(char last) {
  std::vector<std::string> names;
  for (const char* c = kSearchOrder; *c != '\0'; ++c) {
    names.push_back(Device(*c));
    if (*c == last) break;
  }
  return names;
}

std::vector<std::string> Closed(const ScriptedUnit& unit) {
  std::vector<std::string> names;
  for (const auto& event : unit.Events()) {
    if (event.kind == EventKind::kClose && event.succeeded) names.push_back(event.name);
  }
  return names;
}

using PortConnectionTest = ScriptedPortTest;

TEST_F(PortConnectionTest, NoUnitTriesTheTwentyNamesInOrderThenCloseSucceedsWithoutClosing) {
  EXPECT_EQ(OpenUSBPort(), 0);
  EXPECT_EQ(unit.OpenAttempts(), DeviceNamesUpTo('C'));
  EXPECT_EQ(unit.OpenAttempts().size(), 20u);
  EXPECT_FALSE(device::AnyDeviceHandleOpen());

  EXPECT_EQ(CloseUSBPort(), 1);
  EXPECT_EQ(unit.CloseAttempts(), 0);
}

TEST_F(PortConnectionTest, UnitUnderTheFirstNameNeedsOneDeviceAttemptAndThreePipes) {
  unit.AttachUnit('0');
  EXPECT_EQ(OpenUSBPort(), 1);
  EXPECT_EQ(unit.OpenAttempts(),
            (std::vector<std::string>{Device('0'), Pipe('0', '1'), Pipe('0', '2'), Pipe('0', '3')}));
  EXPECT_EQ(unit.OpenHandleCount(), 4);
}

TEST_F(PortConnectionTest, UnitUnderTheEleventhNameIsFoundAfterTenFailedAttempts) {
  unit.AttachUnit(':');
  EXPECT_EQ(OpenUSBPort(), 1);
  std::vector<std::string> expected = DeviceNamesUpTo(':');
  ASSERT_EQ(expected.size(), 11u);
  for (char pipe : {'1', '2', '3'}) expected.push_back(Pipe(':', pipe));
  EXPECT_EQ(unit.OpenAttempts(), expected);
}

// A pipe that does not open fails the open; what was opened before it is
// closed again, in order, and the port is left closed.
TEST_F(PortConnectionTest, PipeThatDoesNotOpenLeavesNothingOpen) {
  for (char failing : {'1', '2', '3'}) {
    SCOPED_TRACE(std::string("failing pipe ") + failing);
    ScriptedPort scripted;
    ScriptedUnit& local = scripted.unit;
    local.AcceptOpen(Device('0'));
    std::vector<std::string> opened = {Device('0')};
    for (char pipe = '1'; pipe < failing; ++pipe) {
      local.AcceptOpen(Pipe('0', pipe));
      opened.push_back(Pipe('0', pipe));
    }

    EXPECT_EQ(OpenUSBPort(), 0);
    std::vector<std::string> attempts = opened;
    attempts.push_back(Pipe('0', failing));
    EXPECT_EQ(local.OpenAttempts(), attempts);
    EXPECT_EQ(Closed(local), opened);
    EXPECT_EQ(local.OpenHandleCount(), 0);
    EXPECT_FALSE(device::AnyDeviceHandleOpen());

    EXPECT_EQ(CloseUSBPort(), 1);
    EXPECT_EQ(local.CloseAttempts(), static_cast<int>(opened.size()));
  }
}

// Opening under one character tries that character's names and no other;
// a unit answering elsewhere is not found.
TEST_F(PortConnectionTest, OpenUnderOneCharacterTriesOnlyItsNames) {
  unit.AttachUnit('0');
  unit.AttachUnit('A');
  EXPECT_TRUE(device::OpenDeviceHandlesUnder('A'));
  EXPECT_EQ(unit.OpenAttempts(),
            (std::vector<std::string>{Device('A'), Pipe('A', '1'), Pipe('A', '2'), Pipe('A', '3')}));
  EXPECT_TRUE(device::CloseDeviceHandles());
  unit.ClearEvents();

  EXPECT_FALSE(device::OpenDeviceHandlesUnder('5'));
  EXPECT_EQ(unit.OpenAttempts(), std::vector<std::string>{Device('5')});
  EXPECT_FALSE(device::AnyDeviceHandleOpen());
}

TEST_F(PortConnectionTest, DeviceNamesFollowTheSearchOrder) {
  for (int i = 0; i < device::kDeviceNameCount; ++i) {
    char name[device::kDeviceNameBufferBytes];
    device::BuildDeviceName(device::DeviceCharacter(i), name);
    EXPECT_EQ(name, Device(kSearchOrder[i]));
  }
}

TEST_F(PortConnectionTest, CloseTwiceClosesTheFourHandlesOnceInOrder) {
  unit.AttachUnit('0');
  ASSERT_EQ(OpenUSBPort(), 1);

  EXPECT_EQ(CloseUSBPort(), 1);
  EXPECT_EQ(Closed(unit),
            (std::vector<std::string>{Device('0'), Pipe('0', '1'), Pipe('0', '2'), Pipe('0', '3')}));
  EXPECT_FALSE(device::AnyDeviceHandleOpen());

  EXPECT_EQ(CloseUSBPort(), 1);
  EXPECT_EQ(unit.CloseAttempts(), 4);
}

// A failed close stops the closing; a later close picks up at the handle
// that failed and never closes an already closed handle a second time.
TEST_F(PortConnectionTest, FailedCloseIsRetriedWithoutClosingAnyHandleTwice) {
  unit.AttachUnit('0');
  ASSERT_EQ(OpenUSBPort(), 1);
  unit.FailClose(Pipe('0', '2'));

  EXPECT_EQ(CloseUSBPort(), 0);
  EXPECT_EQ(Closed(unit), (std::vector<std::string>{Device('0'), Pipe('0', '1')}));
  EXPECT_TRUE(unit.IsOpen(Pipe('0', '2')));
  EXPECT_TRUE(unit.IsOpen(Pipe('0', '3')));

  EXPECT_EQ(CloseUSBPort(), 1);
  EXPECT_EQ(Closed(unit),
            (std::vector<std::string>{Device('0'), Pipe('0', '1'), Pipe('0', '2'), Pipe('0', '3')}));
  EXPECT_EQ(unit.OpenHandleCount(), 0);
}

TEST_F(PortConnectionTest, OpeningAnOpenPortClosesItThenSearchesAgain) {
  unit.AttachUnit('0');
  ASSERT_EQ(OpenUSBPort(), 1);
  unit.ClearEvents();

  EXPECT_EQ(OpenUSBPort(), 1);
  EXPECT_EQ(Closed(unit),
            (std::vector<std::string>{Device('0'), Pipe('0', '1'), Pipe('0', '2'), Pipe('0', '3')}));
  EXPECT_EQ(unit.OpenAttempts(),
            (std::vector<std::string>{Device('0'), Pipe('0', '1'), Pipe('0', '2'), Pipe('0', '3')}));
  EXPECT_EQ(unit.OpenHandleCount(), 4);
}

TEST_F(PortConnectionTest, OpeningAnOpenPortOfAnUnpluggedUnitFailsAndHoldsNothing) {
  unit.AttachUnit('0');
  ASSERT_EQ(OpenUSBPort(), 1);
  unit.SetUnplugged(true);

  EXPECT_EQ(OpenUSBPort(), 0);
  EXPECT_EQ(unit.OpenHandleCount(), 0);
  EXPECT_FALSE(device::AnyDeviceHandleOpen());
}

TEST_F(PortConnectionTest, OpeningAnOpenPortWhoseCloseFailsKeepsThePort) {
  unit.AttachUnit('0');
  ASSERT_EQ(OpenUSBPort(), 1);
  unit.FailClose(Device('0'));
  unit.ClearEvents();

  EXPECT_EQ(OpenUSBPort(), 0);
  EXPECT_TRUE(unit.OpenAttempts().empty());
  EXPECT_EQ(unit.OpenHandleCount(), 4);
}

}  // namespace
}  // namespace device_test
