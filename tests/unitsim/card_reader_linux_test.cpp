// The simulated unit's card reader, driven in-process through the unit's
// sessions as the still-image stand-in drives it: the replies for each
// request, the ready delay, card insertion, every fault, the operator's
// card commands, and pictures read from BMP and PNG files.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <png.h>

#include "cards/card_commands.h"
#include "cards/card_reader.h"
#include "protocol/control_commands.h"
#include "protocol/simulated_unit.h"
#include "scratch_folder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using unitsim::UnitFault;

// Pixels count up from first in row order, so Picture(4, 3, 10) holds 10 to 21 and Picture(5, 2,
// 100) holds 100 to 109. The ranges do not overlap, so a test can tell the sides apart and notice
// a shifted or missing byte. Values past 255 wrap round.
unitsim::GreyPicture Picture(int width, int height, std::uint8_t first) {
  unitsim::GreyPicture picture;
  picture.width = width;
  picture.height = height;
  for (int i = 0; i < width * height; ++i) picture.pixels.push_back(static_cast<std::uint8_t>(first + i));
  return picture;
}

// A unit with a card reader and the three sessions the host holds.
class CardReaderTest : public testing::Test {
 public:  // the fault table's checks drive the unit too
  // Opens one session for requests (0), one for status ('2') and one for data ('3'). The fault
  // test calls this again after a replug to get fresh sessions.
  void SetUp() override {
    ASSERT_EQ(unit_.Open(0, &device_), unitsim::OpenOutcome::kAccepted);
    ASSERT_EQ(unit_.Open('2', &status_), unitsim::OpenOutcome::kAccepted);
    ASSERT_EQ(unit_.Open('3', &data_), unitsim::OpenOutcome::kAccepted);
  }

  // The two sides differ in both size and pixels, so a reply that delivers the wrong side cannot
  // pass.
  void HoldTwoSides(std::uint8_t sideCode) {
    unitsim::HeldCard card;
    card.sideCode = sideCode;
    card.sides = {Picture(4, 3, 10), Picture(5, 2, 100)};
    reader_.HoldCard(card);
  }
  // A request is three bytes, 1B 4E and the code, sent on the device session. The outcome is
  // returned for the checks that look at its timing; Send drops it.
  unitsim::OutOutcome Sent(std::uint8_t code) {
    const Bytes packet = {0x1B, 0x4E, code};
    return unit_.Out(device_, packet.data(), packet.size());
  }
  void Send(std::uint8_t code) { Sent(code); }
  unitsim::DataReply Status() { return unit_.In(status_, 8); }
  // Bit 0 of byte 6 in the eight-byte status. Each call is a real status read, so it counts as a
  // poll towards readyAfterPolls and moves an inserted card along; an extra call can change a
  // test's result.
  bool Ready() {
    const unitsim::DataReply reply = Status();
    return !reply.failed && reply.bytes.size() == 8 && (reply.bytes[6] & 1) != 0;
  }
  // Also one status read, like Ready. On an empty reply at() throws rather than reading past the
  // end.
  std::uint8_t State() { return Status().bytes.at(0); }
  // Keeps only the bytes. Checks that need the failed flag or the timing call unit_.In on data_
  // directly.
  Bytes Data(std::uint32_t count = 4096) { return unit_.In(data_, count).bytes; }
  std::string Command(const std::string& line) { return unitsim::ApplyControlCommand(line, unit_).reply; }

  // Must stay declared before unit_, which is built from it: members are initialised in the order
  // of their declaration.
  unitsim::CardReader reader_;
  unitsim::SimulatedUnit unit_{reader_};
  unitsim::SessionId device_ = 0, status_ = 0, data_ = 0;
};

// The six bytes expected before a picture: width and height, low byte first, then two zeros. 65535
// x 32767 becomes FF FF FF 7F 00 00.
Bytes SizeReply(int width, int height) {
  return {static_cast<std::uint8_t>(width),
          static_cast<std::uint8_t>(width >> 8),
          static_cast<std::uint8_t>(height),
          static_cast<std::uint8_t>(height >> 8),
          0,
          0};
}

TEST_F(CardReaderTest, AnswersTheQueryAndEachRequest) {
  // The side code decides which requests fetch which side: with code 2 or 3 the second side
  // answers to request 3, with code 0 or 200 to request 1.
  struct Case {
    std::uint8_t sideCode;
    std::vector<std::uint8_t> requests;
    std::vector<int> sides;  // the side each request delivers
  };
  for (const Case& c : std::vector<Case>{{1, {2}, {0}},
                                         {2, {0, 3}, {0, 1}},
                                         {3, {0, 3}, {0, 1}},
                                         {0, {0, 1}, {0, 1}},
                                         {200, {0, 1}, {0, 1}}}) {
    // Cast to int because a std::uint8_t would be printed as a character.
    SCOPED_TRACE(int(c.sideCode));
    HoldTwoSides(c.sideCode);
    EXPECT_FALSE(Ready());
    Send(8);
    EXPECT_TRUE(Ready());
    // Request 8 is the query; its six-byte reply carries the side code in byte 4. Reading it
    // lowers the ready bit again, as the next line checks.
    EXPECT_EQ(Data(6), Bytes({0, 0, 0, 0, c.sideCode, 0}));
    EXPECT_FALSE(Ready());
    for (std::size_t i = 0; i < c.requests.size(); ++i) {
      Send(c.requests[i]);
      ASSERT_TRUE(Ready());
      const unitsim::GreyPicture expected = c.sides[i] == 0 ? Picture(4, 3, 10) : Picture(5, 2, 100);
      EXPECT_EQ(Data(6), SizeReply(expected.width, expected.height));
      EXPECT_EQ(Data(4096), expected.pixels) << "gapless rows, however many bytes are asked for";
      EXPECT_TRUE(Data().empty()) << "nothing more waits";
    }
  }
}

// The card holds side 0 alone and request 3 asks for the second side. The unit still raises the
// ready bit and answers with a size of 0 x 0, so the host is not left polling.
TEST_F(CardReaderTest, ASideTheCardLacksIsAnsweredWithNoPicture) {
  unitsim::HeldCard card;
  card.sides = {Picture(4, 3, 10)};
  reader_.HoldCard(card);
  Send(3);
  ASSERT_TRUE(Ready());
  EXPECT_EQ(Data(6), SizeReply(0, 0));
}

TEST_F(CardReaderTest, ReadyBitRisesAtTheConfiguredPollAndStaysUntilRead) {
  HoldTwoSides(2);
  reader_.Settings().readyAfterPolls = 3;
  Send(8);
  // Braced lists are evaluated from left to right, so these are polls 1 to 4 in order: with a
  // setting of 3 the bit is down for two polls and up from the third. Poll 4 shows that polling
  // alone does not lower it.
  EXPECT_EQ(std::vector<bool>({Ready(), Ready(), Ready(), Ready()}),
            std::vector<bool>({false, false, true, true}));
  EXPECT_TRUE(Data(6).size() == 6);
  EXPECT_FALSE(Ready());
}

// Without a card the query is never answered: the bit stays down for all 25 polls and no data
// waits.
TEST_F(CardReaderTest, NoCardNoReadyBit) {
  Send(8);
  for (int poll = 0; poll < 25; ++poll) ASSERT_FALSE(Ready());
  EXPECT_TRUE(Data(6).empty());
}

TEST_F(CardReaderTest, InsertionFeedsScansThenHoldsTheCard) {
  EXPECT_EQ(Command("insert sides 1 seed 3 angle -2"),
            "ok inserting 1 side (1800 x 1200), side code 1 (feeding, then scanning, then idle)");
  Send(8);
  EXPECT_FALSE(Ready()) << "no card is held while it is being fed";  // status read 1: 128
  std::vector<int> states;
  // Ready above was status read 1, so the loop starts at 2. All seven reads give 128, 128, 32, 32,
  // 0, 0, 0: two of feeding, two of scanning, then idle.
  for (int read = 2; read <= 7; ++read) states.push_back(State());
  EXPECT_EQ(states, std::vector<int>({128, 32, 32, 0, 0, 0}));
  ASSERT_TRUE(reader_.Held().has_value());
  EXPECT_EQ(reader_.Held()->sides.size(), 1u);
  // The query is sent anew now that a card is held; byte 4 of its reply is the 1 from "side code
  // 1".
  Send(8);
  EXPECT_TRUE(Ready());
  EXPECT_EQ(Data(6), Bytes({0, 0, 0, 0, 1, 0}));
}

TEST_F(CardReaderTest, EachFaultShowsItself) {
  struct Case {
    UnitFault fault;
    std::function<void(CardReaderTest&)> check;
  };
  // Each check finds a card with two sides held and its own fault switched on; the loop after the
  // table sets that up. The checks are lambdas, so an ASSERT that fails leaves only its lambda and
  // the loop still switches the fault off.
  const std::vector<Case> cases = {
      {UnitFault::kNeverReady,
       [](CardReaderTest& t) {
         t.Send(8);
         for (int poll = 0; poll < 25; ++poll) ASSERT_FALSE(t.Ready());
       }},
      {UnitFault::kStatusFails,
       [](CardReaderTest& t) {
         EXPECT_FALSE(t.Status().failed) << "the idle check before a command still answers";
         t.Send(8);
         EXPECT_TRUE(t.Status().failed);
       }},
      {UnitFault::kEmptyReply,
       [](CardReaderTest& t) {
         t.Send(8);
         ASSERT_TRUE(t.Ready());
         EXPECT_TRUE(t.Data(6).empty());
         EXPECT_TRUE(t.Data(6).empty());
       }},
      {UnitFault::kShortData,
       [](CardReaderTest& t) {
         t.Send(0);
         ASSERT_TRUE(t.Ready());
         t.Data(6);
         EXPECT_EQ(t.Data().size(), 6u) << "half of 4 x 3";
       }},
      {UnitFault::kZeroWidth,
       [](CardReaderTest& t) {
         t.Send(0);
         ASSERT_TRUE(t.Ready());
         EXPECT_EQ(t.Data(6), SizeReply(0, 3));
       }},
      {UnitFault::kZeroHeight,
       [](CardReaderTest& t) {
         t.Send(0);
         ASSERT_TRUE(t.Ready());
         EXPECT_EQ(t.Data(6), SizeReply(4, 0));
       }},
      {UnitFault::kHugeSize,
       [](CardReaderTest& t) {
         t.Send(0);
         ASSERT_TRUE(t.Ready());
         EXPECT_EQ(t.Data(6), SizeReply(65535, 32767));
         EXPECT_TRUE(t.Data().empty());
       }},
      {UnitFault::kUnplugMidPicture,
       [](CardReaderTest& t) {
         t.Send(0);
         ASSERT_TRUE(t.Ready());
         EXPECT_EQ(t.Data(6), SizeReply(4, 3));
         // The size came whole, so the unit disappears between the size and the pixels. After that
         // a new session is refused as absent until the unit is plugged in again.
         EXPECT_TRUE(t.unit_.In(t.data_, 4096).failed);
         EXPECT_FALSE(t.unit_.Panel().pluggedIn);
         unitsim::SessionId again;
         EXPECT_EQ(t.unit_.Open('3', &again), unitsim::OpenOutcome::kAbsent);
       }},
      {UnitFault::kStopsReplying,
       [](CardReaderTest& t) {
         // The unit only marks a reply as never coming; these checks read the mark and wait for
         // nothing. Requests, status and data must all carry it.
         EXPECT_TRUE(t.Sent(0).timing.never);
         EXPECT_TRUE(t.Status().timing.never);
         EXPECT_TRUE(t.unit_.In(t.data_, 6).timing.never);
       }},
      {UnitFault::kLateReplies,
       [](CardReaderTest& t) {
         t.reader_.Settings().replyDelayMilliseconds = 1500;
         EXPECT_EQ(t.Sent(0).timing.delayMilliseconds, 1500u);
         EXPECT_EQ(t.Status().timing.delayMilliseconds, 1500u);
         // Read without polling for the ready bit first; the delay is a field of the reply, so no
         // time passes here.
         const unitsim::DataReply reply = t.unit_.In(t.data_, 6);
         EXPECT_EQ(reply.bytes, SizeReply(4, 3)) << "late, but whole";
         EXPECT_EQ(reply.timing.delayMilliseconds, 1500u);
         EXPECT_FALSE(reply.timing.never);
       }},
      {UnitFault::kHalfReply,
       [](CardReaderTest& t) {
         t.Send(0);
         ASSERT_TRUE(t.Ready());
         const unitsim::DataReply reply = t.unit_.In(t.data_, 6);
         EXPECT_FALSE(reply.timing.halfThenNothing) << "the size reply comes whole";
         const unitsim::DataReply data = t.unit_.In(t.data_, 4096);
         // The reply still holds all 12 bytes of the 4 x 3 side; halfThenNothing is a mark beside
         // them and does not shorten the vector.
         EXPECT_EQ(data.bytes.size(), 12u);
         EXPECT_TRUE(data.timing.halfThenNothing);
       }},
  };
  // Fails as soon as a fault is added without a row here.
  ASSERT_EQ(cases.size(), static_cast<std::size_t>(unitsim::kUnitFaultCount)) << "a case for every fault";
  for (const Case& c : cases) {
    SCOPED_TRACE(unitsim::FaultName(c.fault));
    reader_.EjectCard();  // nothing awaited from the case before
    HoldTwoSides(2);
    // Starts from no faults, so a row whose switch-off failed cannot affect the next one.
    reader_.Faults() = unitsim::UnitFaults{};
    // Switching through the operator's command also checks that the name FaultName gives is the
    // one the command accepts. rfind with position 0 tests for a prefix.
    EXPECT_EQ(Command(std::string("fault ") + unitsim::FaultName(c.fault) + " on").rfind("ok", 0), 0u);
    EXPECT_TRUE(reader_.Faults().Has(c.fault));
    c.check(*this);
    EXPECT_EQ(Command(std::string("fault ") + unitsim::FaultName(c.fault) + " off").rfind("ok", 0), 0u);
    // The unplug case leaves the unit absent with its sessions unusable, so it is plugged in again
    // and all three sessions are reopened for the rows that follow.
    if (!unit_.Panel().pluggedIn) {
      unit_.Replug();
      SetUp();
    }
  }
}

TEST_F(CardReaderTest, OperatorCommands) {
  HoldTwoSides(2);
  struct Case {
    std::string line;
    std::string replyStart;
  };
  // The lines run in order on one unit and build on each other: the side code 7 set first shows in
  // later replies, and "side-code 1" is refused because the line before it ejected the card.
  // Moving a line can change what others expect.
  for (const Case& c : std::vector<Case>{
           {"side-code 7",
            "ok card: 2 sides (4 x 3, 5 x 2), side code 7; faults none; ready after 1 poll; reply delay 1000 "
            "ms"},
           {"ready-after 4",
            "ok card: 2 sides (4 x 3, 5 x 2), side code 7; faults none; ready after 4 polls"},
           {"reply-delay 250",
            "ok card: 2 sides (4 x 3, 5 x 2), side code 7; faults none; ready after 4 polls; "
            "reply delay 250 ms"},
           {"reply-delay -1", "error: reply-delay needs"},
           {"fault short-data on", "ok card: 2 sides (4 x 3, 5 x 2), side code 7; faults short-data;"},
           {"side-code 256", "error: side-code needs"},
           {"ready-after 0", "error: ready-after needs"},
           {"fault bogus on", "error: fault NAME on|off"},
           {"fault short-data maybe", "error: fault NAME on|off"},
           {"insert sides 3", "error: bad sides '3'"},
           {"insert angle", "error: angle needs a value"},
           {"insert /no/such/file.png", "error: cannot open /no/such/file.png"},
           {"state 16", "ok state 16 flags 0x00 plugged"},  // the unit's own commands still work
           {"eject", "ok card: none held"},
           {"side-code 1", "error: no card held"},
           {"frobnicate", "error: unknown command 'frobnicate'"},
       }) {
    // Only as much of the reply as the row gives is compared, so a row may stop early.
    EXPECT_EQ(Command(c.line).substr(0, c.replyStart.size()), c.replyStart) << c.line;
  }
}

// --- Picture files -----------------------------------------------------------

void PutU32(std::string& s, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>(v >> (8 * i));
}

// A BMP file of a 3 x 2 picture whose top row is 10, 20, 30 and bottom row
// 40, 50, 60, stored bottom-up (or top-down) at 8 or 24 bits.
std::string SmallBmp(int bitCount, bool topDown) {
  // BMP rows are padded to a multiple of four bytes: 3 bytes become 4, and 9 become 12.
  const int stride = bitCount == 8 ? 4 : 12;
  const int paletteBytes = bitCount == 8 ? 1024 : 0;
  // Headers, palette and two rows: 54 + 1024 + 8 = 1086 bytes at 8 bits, 54 + 24 = 78 at 24.
  // Header fields not set below stay zero.
  std::string file(54 + paletteBytes + 2 * stride, '\0');
  file[0] = 'B';
  file[1] = 'M';
  PutU32(file, 10, 54 + paletteBytes);
  PutU32(file, 14, 40);
  PutU32(file, 18, 3);
  // A negative height marks rows stored from the top down.
  PutU32(file, 22, topDown ? std::uint32_t(-2) : 2u);
  file[26] = 1;
  file[28] = static_cast<char>(bitCount);
  // The palette maps each index to the same grey, so a pixel's index is also its brightness.
  for (int i = 0; i < paletteBytes / 4; ++i) {
    file[54 + 4 * i] = file[54 + 4 * i + 1] = file[54 + 4 * i + 2] = static_cast<char>(i);
  }
  const unsigned char rows[2][3] = {{10, 20, 30}, {40, 50, 60}};
  for (int y = 0; y < 2; ++y) {
    // Bottom-up files store the last row first, so the top row (y = 0) goes to stored row 1.
    const int stored = topDown ? y : 1 - y;
    for (int x = 0; x < 3; ++x) {
      const std::size_t at = 54 + paletteBytes + stored * stride + x * (bitCount / 8);
      // At 24 bits blue, green and red get the same value, so turning the colour to grey gives
      // that value back.
      for (int c = 0; c < bitCount / 8; ++c) file[at + c] = static_cast<char>(rows[y][x]);
    }
  }
  return file;
}

TEST(UnitPictureFiles, BmpAndPngSidesWithRowZeroAtTheTop) {
  velmora_test::ScratchFolder folder;
  struct Case {
    std::string name;
    std::string bytes;
  };
  const std::vector<Case> files = {
      {"up8.bmp", SmallBmp(8, false)}, {"down8.bmp", SmallBmp(8, true)}, {"up24.bmp", SmallBmp(24, false)}};
  for (const Case& f : files) {
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(folder.File(f.name), std::ios::binary) << f.bytes;
  }
  // The same picture as a PNG file.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 3;
  image.height = 2;
  image.format = PNG_FORMAT_GRAY;
  const unsigned char grey[6] = {10, 20, 30, 40, 50, 60};
  // A row stride of 0 tells libpng that the rows are packed without padding.
  ASSERT_TRUE(png_image_write_to_file(&image, folder.File("p.png").c_str(), 0, grey, 0, nullptr));

  for (const char* name : {"up8.bmp", "down8.bmp", "up24.bmp", "p.png"}) {
    SCOPED_TRACE(name);
    unitsim::GreyPicture picture;
    std::string error;
    ASSERT_TRUE(unitsim::LoadPictureFile(folder.File(name), &picture, &error)) << error;
    EXPECT_EQ(picture.width, 3);
    EXPECT_EQ(picture.height, 2);
    // One expected list serves all four files: row order, padding and colour depth must leave no
    // trace in the pixels.
    EXPECT_EQ(picture.pixels, Bytes({10, 20, 30, 40, 50, 60}));
  }
}

TEST(UnitPictureFiles, RefusesWhatItCannotRead) {
  velmora_test::ScratchFolder folder;
  std::string cut = SmallBmp(8, false);
  // Drops 3 of the 1086 bytes, so the headers stay whole and the last stored row is cut short.
  cut.resize(cut.size() - 3);
  std::string twoBit = SmallBmp(8, false);
  twoBit[28] = 2;  // a depth no BMP reader takes
  std::string wide = SmallBmp(8, false);
  // A width of 70000 exceeds the 65535 that the two width bytes of a size reply can hold, and the
  // file has pixels for only 3 columns.
  PutU32(wide, 18, 70000);
  const std::vector<std::pair<std::string, std::string>> files = {
      {"cut.bmp", cut}, {"two-bit.bmp", twoBit}, {"wide.bmp", wide}, {"text.png", "not a picture"}};
  for (const auto& f : files) {
    SCOPED_TRACE(f.first);
    std::ofstream(folder.File(f.first), std::ios::binary) << f.second;
    unitsim::GreyPicture picture;
    std::string error;
    // A refusal must also explain itself, so the error text is checked as well as the result.
    EXPECT_FALSE(unitsim::LoadPictureFile(folder.File(f.first), &picture, &error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
