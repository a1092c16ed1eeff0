// ReadPictureDataToBmp against the scripted unit with the virtual clock:
// the requests for each side code, the ready waits, the reply sizes, the
// time line, and each failure giving 0 with nothing more sent and nothing
// left allocated.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "VelmoraDll.h"
#include "acquisition/receive_buffer.h"
#include "platform/testing/file_write_limit.h"
#include "scoped_environment.h"
#include "scripted_card.h"
#include "state/device_state.h"

namespace {

using namespace acquisition_test;
using platform::testing::EventKind;
using platform::testing::WriteReply;
using Packets = std::vector<std::vector<std::uint8_t>>;

class ReadPictureTest : public PortOpenTest {};

// Side code 1 gives one picture and mode 1; 2 and 3 give two pictures and mode 2, with packets 0
// and 3 after the query. The remaining codes tried, 0, 4 and 255, give mode 3, with packets 0 and
// 1. One picture keeps the caller's file name, while two put -0 and -1 before the extension.
TEST_F(ReadPictureTest, SideCodeChoosesRequestsModeAndFiles) {
  struct Case {
    std::uint8_t sideCode;
    int pictureMode;
    Packets commands;
    std::vector<std::string> files;
  };
  const std::vector<std::string> two = {"7-0.bmp", "7-1.bmp"};
  const std::vector<Case> cases = {
      {1, 1, {CommandPacket(8), CommandPacket(2)}, {"7.bmp"}},
      {2, 2, {CommandPacket(8), CommandPacket(0), CommandPacket(3)}, two},
      {3, 2, {CommandPacket(8), CommandPacket(0), CommandPacket(3)}, two},
      {0, 3, {CommandPacket(8), CommandPacket(0), CommandPacket(1)}, two},
      {4, 3, {CommandPacket(8), CommandPacket(0), CommandPacket(1)}, two},
      {255, 3, {CommandPacket(8), CommandPacket(0), CommandPacket(1)}, two},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.sideCode));
    folder_.Clear();
    // Commands() is compared as a whole list, so the events of the previous row have to go first.
    unit_.ClearEvents();
    // One default side is scripted for each file the row expects, so the script and the expected
    // names cannot drift apart.
    QueueCard(unit_, c.sideCode, std::vector<ScriptedSide>(c.files.size()));
    // The value -7 matches no mode in the table, so a call that leaves the mode unwritten shows
    // up.
    int pictureMode = -7;
    EXPECT_EQ(Read("7.bmp", &pictureMode), 1);
    EXPECT_EQ(pictureMode, c.pictureMode);
    EXPECT_EQ(Commands(), c.commands);
    EXPECT_EQ(folder_.FileNames(), c.files);
  }
}

// Pictures are stored at two thirds of the size received: 300 x 150 becomes 200 x 100 and 600 x
// 450 becomes 400 x 300. The two sides differ in size and in grey, so using the first reply's size
// for both, or swapping the pictures, fails here.
TEST_F(ReadPictureTest, EachPictureKeepsTheSizeOfItsOwnReply) {
  QueueCard(unit_, 2, {{300, 150, 10, 1}, {600, 450, 200, 1}});
  int pictureMode = 0;
  ASSERT_EQ(Read("7.bmp", &pictureMode), 1);
  struct Expected {
    std::string name;
    std::uint32_t width, height;
    unsigned char grey;
  };
  for (const Expected& e : {Expected{"7-0.bmp", 200, 100, 10}, Expected{"7-1.bmp", 400, 300, 200}}) {
    SCOPED_TRACE(e.name);
    const std::vector<unsigned char> file = ReadFileBytes(folder_.File(e.name));
    // An 8-bit BMP has 14 + 40 bytes of headers and 256 palette entries of 4 bytes, 1078 in all,
    // before the pixels. Both widths are multiples of 4, so rows carry no padding and the first
    // file is 1078 + 200 * 100 = 21078 bytes.
    ASSERT_EQ(file.size(), 1078u + e.width * e.height);
    EXPECT_EQ(U32At(file, 18), e.width);
    EXPECT_EQ(U32At(file, 22), e.height);
    EXPECT_EQ(file[1078], e.grey);
    EXPECT_EQ(file.back(), e.grey);
  }
}

// Pins the exact order of reads, writes and pauses for one picture. The first status read comes
// with no pause before it; each later read follows a pause of 200 ms, and the writes follow none.
TEST_F(ReadPictureTest, OnePictureTimeLine) {
  QueueCard(unit_, 1, {{300, 150, 200, 1}});
  int pictureMode = 0;
  ASSERT_EQ(Read("t.bmp", &pictureMode), 1);
  struct Step {
    EventKind kind;
    std::string name;
    std::uint32_t count;  // bytes asked for, or milliseconds paused
  };
  const std::vector<Step> expected = {
      {EventKind::kRead, kStatusPipeName, 8},                                          // status: idle
      {EventKind::kWrite, kDeviceName, 3},                                             // ESC N 8
      {EventKind::kPause, "", 200},           {EventKind::kRead, kStatusPipeName, 8},  // ready
      {EventKind::kPause, "", 200},           {EventKind::kRead, kDataPipeName, 6},    // side code
      {EventKind::kWrite, kDeviceName, 3},                                             // ESC N 2
      {EventKind::kPause, "", 200},           {EventKind::kRead, kStatusPipeName, 8},  // ready
      {EventKind::kPause, "", 200},           {EventKind::kRead, kDataPipeName, 6},    // size
      {EventKind::kPause, "", 200},           {EventKind::kRead, kDataPipeName, 300 * 150},
  };
  std::vector<Step> seen;
  for (const auto& event : unit_.Events()) {
    // Other kinds of event are left out, so the list compares the traffic and the pauses alone.
    if (event.kind == EventKind::kRead || event.kind == EventKind::kWrite ||
        event.kind == EventKind::kPause) {
      seen.push_back({event.kind, event.name, event.count});
    }
  }
  // An assertion that stops the test, because the loop below indexes seen by the length of
  // expected.
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].kind, expected[i].kind);
    EXPECT_EQ(seen[i].name, expected[i].name);
    EXPECT_EQ(seen[i].count, expected[i].count);
  }
  // Five pauses of 200 ms: two for the query (ready, side code) and three for the picture (ready,
  // size, data).
  EXPECT_EQ(unit_.TotalPausedMilliseconds(), 1000u);
}

// The query costs 2 pauses and each picture 3, so two pictures give (2 + 3 + 3) * 200 = 1600 ms.
TEST_F(ReadPictureTest, TwoPicturesPauseForSixteenHundredMilliseconds) {
  QueueCard(unit_, 0, {ScriptedSide{}, ScriptedSide{}});
  int pictureMode = 0;
  ASSERT_EQ(Read("t.bmp", &pictureMode), 1);
  EXPECT_EQ(unit_.TotalPausedMilliseconds(), 1600u);
}

// Both waits succeed at their last permitted poll: the 20th for the query and the 10th for the
// picture request.
TEST_F(ReadPictureTest, ReadyAtTheTwentiethQueryPollIsAccepted) {
  QueueCard(unit_, 1, {{300, 150, 200, 10}}, 20);
  int pictureMode = 0;
  EXPECT_EQ(Read("late.bmp", &pictureMode), 1);
  EXPECT_EQ(unit_.ReadCountsOn(kStatusPipeName).size(), 1u + 20u + 10u);
  // The 1000 ms of an undelayed picture, plus 1000 ms after each poll that was not ready. The poll
  // that succeeds adds nothing, hence 19 and 9 rather than 20 and 10.
  EXPECT_EQ(unit_.TotalPausedMilliseconds(), 1000u + 19 * 1000u + 9 * 1000u);
}

TEST_F(ReadPictureTest, QueryNeverReadyFailsWithNoPictureRequest) {
  // This reply serves the idle check before the query, which accepts state 0 without the ready
  // flag. The twenty replies queued next serve the ready wait.
  unit_.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(0, false)));
  for (int poll = 0; poll < 20; ++poll) {
    unit_.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(0, false)));
  }
  int pictureMode = -7;
  EXPECT_EQ(Read("never.bmp", &pictureMode), 0);
  EXPECT_EQ(pictureMode, -7);
  EXPECT_EQ(Commands(), Packets({CommandPacket(8)}));
  EXPECT_EQ(unit_.ReadCountsOn(kStatusPipeName).size(), 21u);
  EXPECT_TRUE(unit_.ReadCountsOn(kDataPipeName).empty());
  // The last failed poll is also followed by its 1000 ms, so giving up takes 200 + 20000 ms.
  EXPECT_EQ(unit_.TotalPausedMilliseconds(), 200u + 20 * 1000u);
}

TEST_F(ReadPictureTest, PictureRequestNeverReadyFailsAfterTenPolls) {
  // With no sides listed, the script ends after the side code; the replies to the picture request
  // are queued by hand.
  QueueCard(unit_, 1, {});
  for (int poll = 0; poll < 10; ++poll) {
    unit_.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(0, false)));
  }
  int pictureMode = 0;
  EXPECT_EQ(Read("never.bmp", &pictureMode), 0);
  EXPECT_EQ(pictureMode, 1);  // the query was answered
  EXPECT_EQ(Commands(), Packets({CommandPacket(8), CommandPacket(2)}));
  EXPECT_EQ(unit_.ReadCountsOn(kStatusPipeName).size(), 1u + 1u + 10u);
  EXPECT_EQ(unit_.ReadCountsOn(kDataPipeName).size(), 1u);
  // 400 ms for the answered query, 200 ms before the first poll of the request, then 1000 ms after
  // each of the ten polls.
  EXPECT_EQ(unit_.TotalPausedMilliseconds(), 400u + 200u + 10 * 1000u);
  EXPECT_TRUE(folder_.FileNames().empty());
}

// Both ends of 0 to 255 are accepted and reach the image library unchanged; one step outside
// either end is refused before the unit is contacted.
TEST_F(ReadPictureTest, ThresholdBounds) {
  struct Case {
    int threshold;
    int result;
  };
  for (const Case& c : {Case{-1, 0}, Case{256, 0}, Case{0, 1}, Case{255, 1}}) {
    SCOPED_TRACE(c.threshold);
    unit_.ClearEvents();
    // Overwrites what the previous row left in the fake, so a stale threshold cannot satisfy the
    // check.
    fakeLibraries.carvellThreshold = -99;
    // Refused rows get no script, since the call reads nothing and the replies would remain queued
    // for the next row.
    if (c.result == 1) QueueCard(unit_, 1, {ScriptedSide{}});
    int pictureMode = -7;
    EXPECT_EQ(Read("th.bmp", &pictureMode, c.threshold), c.result);
    if (c.result == 1) {
      EXPECT_EQ(fakeLibraries.carvellThreshold, c.threshold);
    } else {
      EXPECT_TRUE(unit_.Events().empty());
      EXPECT_EQ(pictureMode, -7);
    }
  }
}

// An empty name, a null name and a null mode pointer are each refused before any traffic, even the
// status read.
TEST_F(ReadPictureTest, BadArgumentsSendNothing) {
  int pictureMode = -7;
  EXPECT_EQ(ReadPictureDataToBmp("", &pictureMode, 80), 0);
  EXPECT_EQ(ReadPictureDataToBmp(nullptr, &pictureMode, 80), 0);
  EXPECT_EQ(ReadPictureDataToBmp(folder_.File("x.bmp").c_str(), nullptr, 80), 0);
  EXPECT_TRUE(unit_.Events().empty());
  EXPECT_EQ(pictureMode, -7);
}

// The ready flag is set here, yet state 32 still stops the call: the check before the query goes
// by the state. It is made once, with no polling for the unit to become idle.
TEST_F(ReadPictureTest, UnitNotIdleSendsNothing) {
  unit_.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(32, true)));
  int pictureMode = -7;
  EXPECT_EQ(Read("busy.bmp", &pictureMode), 0);
  EXPECT_EQ(pictureMode, -7);
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(unit_.ReadCountsOn(kStatusPipeName).size(), 1u);
}

TEST_F(ReadPictureTest, ClosedPortFails) {
  ASSERT_EQ(CloseUSBPort(), 1);
  // Drops whatever closing the port recorded, so the check below sees the events of the failed
  // read alone.
  unit_.ClearEvents();
  int pictureMode = -7;
  EXPECT_EQ(Read("closed.bmp", &pictureMode), 0);
  EXPECT_TRUE(unit_.Events().empty());
}

TEST_F(ReadPictureTest, ReceiveReadAsksForStrideTimesHeight) {
  QueueCard(unit_, 1, {{1001, 2, 100, 1}});
  int pictureMode = 0;
  // Two rows make no picture at two thirds (height 1 survives, 2 / 3 = 0):
  // the read is what is checked here.
  Read("wide.bmp", &pictureMode);
  // Six bytes each for the side code and the size, then the data. Rows are rounded up to a
  // multiple of 4, so 1001 becomes 1004 and two rows need 2008 bytes.
  EXPECT_EQ(unit_.ReadCountsOn(kDataPipeName), std::vector<std::uint32_t>({6, 6, 2008}));
}

// Pictures up to the size ceiling of 64 Mi pixels get their buffer and
// their data read (which here delivers nothing, so nothing is prepared).
TEST_F(ReadPictureTest, PicturesAtTheSizeCeilingAreRead) {
  struct Case {
    int width, height;
  };
  // 8192 x 8192 is exactly 67108864 pixels, the ceiling itself; 65535 x 1024 is 1024 pixels below
  // it, at the greatest width tried.
  for (const Case& c : {Case{8192, 8192}, Case{65535, 1024}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    unit_.ClearEvents();
    QueueCard(unit_, 1, {});
    QueueReadyPolls(unit_, 1);
    unit_.QueueRead(kDataPipeName, ReadReply::Bytes(PictureReplyBytes(c.width, c.height)));
    // A read that delivers nothing is tried once more, so it takes two empty replies to end the
    // call.
    unit_.QueueRead(kDataPipeName, ReadReply::Empty());
    unit_.QueueRead(kDataPipeName, ReadReply::Empty());
    int pictureMode = 0;
    EXPECT_EQ(Read("ceiling.bmp", &pictureMode), 0);
    // The ceiling counts pixels while the read counts padded bytes: 65535 x 1024 is below the
    // ceiling in pixels, but its rows of 65536 bytes ask for 67108864 bytes.
    const std::uint32_t bytes = static_cast<std::uint32_t>((c.width + 3) & ~3) * c.height;
    EXPECT_EQ(unit_.ReadCountsOn(kDataPipeName), std::vector<std::uint32_t>({6, 6, bytes, bytes}));
  }
}

// The ceiling is a setting: under it the same replies are taken or
// refused at the new bound; a setting the library cannot use keeps 64 Mi.
TEST_F(ReadPictureTest, TheSizeCeilingFollowsItsSetting) {
  struct Case {
    const char* setting;
    int width, height;
    bool read;  // true: the data was asked for
  };
  // With 10000, 100 x 100 is taken and 101 x 100 refused. 8192 x 8193 is one row over the default,
  // so being read under 268435456 shows that the setting applies, and being refused under
  // 268435457 shows a fallback to the default. For 0, the fallback shows the other way round: 8192
  // x 8192 is still read.
  const Case cases[] = {
      {"10000", 100, 100, true},        {"10000", 101, 100, false}, {"268435456", 8192, 8193, true},
      {"268435457", 8192, 8193, false}, {"0", 8192, 8192, true},    {"lots", 8192, 8193, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + ": " + std::to_string(c.width) + " x " + std::to_string(c.height));
    // Set anew for each row within one process, so the library has to pick up the value at the
    // next call and not keep the first one it saw.
    velmora_test::ScopedEnvironmentVariable setting(device::kMaxPicturePixelsVariable, c.setting);
    unit_.ClearEvents();
    QueueCard(unit_, 1, {});
    QueueReadyPolls(unit_, 1);
    unit_.QueueRead(kDataPipeName, ReadReply::Bytes(PictureReplyBytes(c.width, c.height)));
    // Empty replies are queued just for rows that reach the data read; in a refused row they would
    // be left over for the next.
    if (c.read) {
      unit_.QueueRead(kDataPipeName, ReadReply::Empty());
      unit_.QueueRead(kDataPipeName, ReadReply::Empty());
    }
    int pictureMode = 0;
    EXPECT_EQ(Read("ceiling.bmp", &pictureMode), 0);
    EXPECT_EQ(unit_.ReadCountsOn(kDataPipeName).size(), c.read ? 4u : 2u);
    // Every row returns 0, so the error code is what tells a size that was refused from data that
    // was asked for and never came.
    EXPECT_EQ(VelmoraGetLastError(nullptr, 0), c.read ? VELMORA_ERROR_SHORT_DATA : VELMORA_ERROR_REPLY_SIZE);
  }
}

// Each row scripts the unit up to the failure and no further: a read or
// write beyond it would find nothing scripted and show in the counts.
struct FailureCase {
  std::string name;
  std::function<void(ScriptedUnit&)> script;
  Packets commands;                // every command the call sent
  std::size_t dataReads;           // reads of pipe 3
  std::vector<std::string> files;  // left in the folder
  // Sets up the fake image libraries for the row; the default does nothing, so rows about the unit
  // alone can leave it out.
  std::function<void()> libraries = [] {};
};

// Scripts the idle status, the ready poll and the side code, then stops, so the caller decides how
// the first picture request goes.
void QueueQueryAnswered(ScriptedUnit& unit, std::uint8_t sideCode) { QueueCard(unit, sideCode, {}); }

// Scripts the ready poll and the size reply for one picture. The data read is left to the caller,
// since refused sizes never get that far.
void QueueRequestAnswered(ScriptedUnit& unit, int width, int height) {
  QueueReadyPolls(unit, 1);
  unit.QueueRead(kDataPipeName, ReadReply::Bytes(PictureReplyBytes(width, height)));
}

TEST_F(ReadPictureTest, EveryFailureGivesZeroSendsNothingMoreAndReleasesAll) {
  const Packets query = {CommandPacket(8)};
  const Packets single = {CommandPacket(8), CommandPacket(2)};
  const std::vector<FailureCase> cases = {
      {"status read fails",
       [](ScriptedUnit& u) {
         // A failed status read is tried once more, so two failures are needed for the call to
         // give up.
         u.QueueRead(kStatusPipeName, ReadReply::Failure());
         u.QueueRead(kStatusPipeName, ReadReply::Failure());
       },
       {},
       0,
       {}},
      {"query write fails",
       [](ScriptedUnit& u) {
         u.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(0, false)));
         // The failed write still counts among the commands, which is why the row expects the
         // query packet. Expecting it once also shows that a write, unlike a read, is not
         // repeated.
         u.QueueWrite(kDeviceName, WriteReply::Failure());
       },
       query,
       0,
       {}},
      {"query write short",
       [](ScriptedUnit& u) {
         u.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(0, false)));
         // Two of the packet's three bytes are taken. That counts as a failure, and the remaining
         // byte is not sent afterwards.
         u.QueueWrite(kDeviceName, WriteReply::Short(2));
       },
       query,
       0,
       {}},
      {"ready poll read fails",
       [](ScriptedUnit& u) {
         u.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(0, false)));
         // The first poll is answered but not ready, so the failure hits a wait already under way.
         u.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(0, false)));
         u.QueueRead(kStatusPipeName, ReadReply::Failure());
         u.QueueRead(kStatusPipeName, ReadReply::Failure());
       },
       query,
       0,
       {}},
      {"query reply delivers nothing twice",
       [](ScriptedUnit& u) {
         u.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(0, false)));
         QueueReadyPolls(u, 1);
         u.QueueRead(kDataPipeName, ReadReply::Empty());
         u.QueueRead(kDataPipeName, ReadReply::Empty());
       },
       query,
       2,
       {}},
      {"error state before the first request",
       [](ScriptedUnit& u) {
         u.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(0, false)));
         // The poll reports ready together with state 240, so the side code is still read. The
         // state then stops the picture request, although side code 1 is one that normally leads
         // to it.
         u.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(240, true)));
         u.QueueRead(kDataPipeName, ReadReply::Bytes(PictureReplyBytes(0, 0, 1)));
       },
       query,
       1,
       {}},
      {"request write fails",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         // Write replies are used in order: this one lets the query through, so that the failure
         // lands on the picture request.
         u.QueueWrite(kDeviceName, WriteReply::All());
         u.QueueWrite(kDeviceName, WriteReply::Failure());
       },
       single,
       1,
       {}},
      {"request poll read fails",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         u.QueueRead(kStatusPipeName, ReadReply::Failure());
         u.QueueRead(kStatusPipeName, ReadReply::Failure());
       },
       single,
       1,
       {}},
      {"picture reply delivers nothing twice",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         QueueReadyPolls(u, 1);
         // Three data reads are expected: the side code, then two tries at the size.
         u.QueueRead(kDataPipeName, ReadReply::Empty());
         u.QueueRead(kDataPipeName, ReadReply::Empty());
       },
       single,
       3,
       {}},
      {"width 0",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         QueueRequestAnswered(u, 0, 100);
       },
       single,
       2,
       {}},
      {"height 0",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         QueueRequestAnswered(u, 100, 0);
       },
       single,
       2,
       {}},
      {"65535 x 65535 cannot be received",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         // Rows of 65536 bytes times 65535 make 4294901760 bytes, which still fits 32 unsigned
         // bits but exceeds a signed 32-bit count.
         QueueRequestAnswered(u, 65535, 65535);
       },
       single,
       2,
       {}},
      // Sizes over the ceiling of 64 Mi pixels are refused as soon as the
      // reply names them: no data read, no buffer.
      {"65535 x 32767, the largest whose data fits one read",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         // 65536 * 32767 is 2147418112 bytes, just under the signed 32-bit limit of 2147483647, so
         // the byte count alone would not refuse this size; the pixel ceiling does.
         QueueRequestAnswered(u, 65535, 32767);
       },
       single,
       2,
       {}},
      {"8192 x 8193, one row over the ceiling",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         QueueRequestAnswered(u, 8192, 8193);
       },
       single,
       2,
       {}},
      {"picture data delivers nothing twice",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         QueueRequestAnswered(u, 30, 30);
         u.QueueRead(kDataPipeName, ReadReply::Empty());
         u.QueueRead(kDataPipeName, ReadReply::Empty());
       },
       single,
       4,
       {}},
      {"error state before the second request",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 2);
         // The same state during the first picture's wait: that picture is still received, with
         // the size and data reads following the side code, but packet 3 for the second is not
         // sent.
         u.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(240, true)));
         u.QueueRead(kDataPipeName, ReadReply::Bytes(PictureReplyBytes(30, 30)));
         u.QueueRead(kDataPipeName, ReadReply::Bytes(std::vector<std::uint8_t>(900, 1)));
       },
       {CommandPacket(8), CommandPacket(0)},
       3,
       {}},
      {"second picture's data fails: no file at all",
       [](ScriptedUnit& u) {
         // The first picture arrives whole, yet no file is left, because writing starts after both
         // have been received. The six data reads are the side code, size and data of the first,
         // then the size and two empty tries of the second.
         QueueCard(u, 0, {ScriptedSide{}});
         QueueRequestAnswered(u, 30, 30);
         u.QueueRead(kDataPipeName, ReadReply::Empty());
         u.QueueRead(kDataPipeName, ReadReply::Empty());
       },
       {CommandPacket(8), CommandPacket(0), CommandPacket(1)},
       6,
       {}},
      {"Carvell finds no card",
       [](ScriptedUnit& u) { QueueCard(u, 1, {ScriptedSide{}}); },
       single,
       3,
       {},
       [] { fakeLibraries.carvellResult = 0; }},
      {"second picture's preparation fails: the first file stays",
       [](ScriptedUnit& u) {
         // Both pictures are received in five data reads, then prepared and written in turn. The
         // first file is therefore already in place when the second preparation fails, and it is
         // not removed.
         QueueCard(u, 2, {ScriptedSide{}, ScriptedSide{}});
       },
       {CommandPacket(8), CommandPacket(0), CommandPacket(3)},
       5,
       {"f-0.bmp"},
       [] { fakeLibraries.carvellFailsAtCall = 2; }},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Clear();
    unit_.ClearEvents();
    // Has to come before the row's own settings: it clears what an earlier row made the libraries
    // do, and in the other order it would undo this row's.
    fakeLibraries = FakeImageLibraries{};
    c.libraries();
    c.script(unit_);
    int pictureMode = 0;
    EXPECT_EQ(Read("f.bmp", &pictureMode), 0);
    EXPECT_EQ(Commands(), c.commands);
    EXPECT_EQ(unit_.ReadCountsOn(kDataPipeName).size(), c.dataReads);
    EXPECT_EQ(folder_.FileNames(), c.files);
    // The library's own count of picture blocks must be back at zero on each failure path,
    // including those where one picture was already in memory.
    EXPECT_EQ(device::deviceState.pictureBlocksHeld, 0);
  }
}

// The file system runs full while the picture is written: the call fails,
// and the caller's earlier file under that name keeps its bytes.
TEST_F(ReadPictureTest, AFullFileSystemFailsTheCallAndKeepsTheCallersFile) {
  // Much longer than the limit of 20000 bytes set below, so a file that was truncated or partly
  // overwritten could not compare equal.
  const std::string earlier(150000, 'e');
  { std::ofstream(folder_.File("full.bmp"), std::ios::binary) << earlier; }
  QueueCard(unit_, 1, {ScriptedSide{}});
  int pictureMode = 0;
  {
    // Lives just for the call; the limit is lifted before the file is read back and compared.
    platform::testing::ScopedFileWriteLimit limit(20000);
    EXPECT_EQ(Read("full.bmp", &pictureMode), 0);
  }
  // The caller's file is the sole entry, so the failed attempt leaves no partial or temporary file
  // beside it.
  EXPECT_EQ(folder_.FileNames(), std::vector<std::string>{"full.bmp"});
  const std::vector<unsigned char> kept = ReadFileBytes(folder_.File("full.bmp"));
  EXPECT_TRUE(std::string(kept.begin(), kept.end()) == earlier);
}

TEST_F(ReadPictureTest, AFileThatCannotBeWrittenFailsTheCall) {
  QueueCard(unit_, 1, {ScriptedSide{}});
  int pictureMode = 0;
  // The folder "absent" does not exist and the call does not create it.
  EXPECT_EQ(Read("absent/p.bmp", &pictureMode), 0);
  // The mode is stored once the query is answered, so a failure to write the file later on leaves
  // it set.
  EXPECT_EQ(pictureMode, 1);
  EXPECT_TRUE(folder_.FileNames().empty());
}

}  // namespace
