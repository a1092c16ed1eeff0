// VelmoraGetLastError after each way an export can fail on the scripted
// unit: the unit's faults, a held name, a missing library or export, a
// closed port, no card, a folder that takes no file. Each row keeps the
// export's result as it was (0), and gives the code and the words that
// name the cause; a success afterwards clears the record.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "VelmoraDll.h"
#include "platform/library_search.h"
#include "read_only_folder.h"
#include "scripted_card.h"

namespace {

// The system's reasons, as the C library (POSIX) and the system's own
// error numbers (Windows) word them.
#ifdef _WIN32
const char* const kNoSuchFolder = "(error 3)";   // ERROR_PATH_NOT_FOUND
const char* const kAccessRefused = "(error 5)";  // ERROR_ACCESS_DENIED
#else
const char* const kNoSuchFolder = "No such file or directory";
// The first letter is left out so that the search matches the word with or without a capital.
const char* const kAccessRefused = "ermission denied";
#endif

using namespace acquisition_test;
using platform::testing::WriteReply;

struct Outcome {
  int code;
  std::string text;
};

// The buffer starts with a marker, so a call that writes nothing shows up as "untouched" instead
// of passing for an empty text.
Outcome LastError() {
  char text[512] = "untouched";
  const int code = VelmoraGetLastError(text, sizeof text);
  return {code, text};
}

// Looks for fragments, not the whole text, so the wording around them may change; the full text is
// printed on a mismatch.
void ExpectWords(const Outcome& outcome, int code, const std::vector<std::string>& words) {
  EXPECT_EQ(outcome.code, code) << outcome.text;
  for (const std::string& word : words) {
    EXPECT_NE(outcome.text.find(word), std::string::npos)
        << "\"" << word << "\" missing in: " << outcome.text;
  }
}

// The flags go into the second byte. The ready byte, the seventh, stays 0, so this reply also
// serves as a poll that finds the unit not ready.
void QueueStatus(ScriptedUnit& unit, std::uint8_t state, std::uint8_t flags = 0) {
  unit.QueueRead(kStatusPipeName, ReadReply::Bytes({state, flags, 0, 0, 0, 0, 0, 0}));
}

// With no sides given, the script ends after the picture query's answer, and the case itself
// decides how the picture request goes wrong.
void QueueQueryAnswered(ScriptedUnit& unit, std::uint8_t sideCode) { QueueCard(unit, sideCode, {}); }

// The first two steps of a side, without its picture data, so that a case can leave the data out,
// cut it short or make it fail.
void QueueRequestAnswered(ScriptedUnit& unit, int width, int height) {
  QueueReadyPolls(unit, 1);
  unit.QueueRead(kDataPipeName, ReadReply::Bytes(PictureReplyBytes(width, height)));
}

// The fixture's own Carvell.dll lacks CarvellGetLastError and still binds, so that export is
// optional; this table adds it.
const std::map<std::string, void*> kCarvellSaysWhy = {
    {"Carvell", reinterpret_cast<void*>(&FakeCarvell)},
    {"CarvellEx", reinterpret_cast<void*>(&FakeCarvellEx)},
    {"CarvellGetLastError", reinterpret_cast<void*>(&FakeCarvellGetLastError)}};

class LastErrorTest : public PortOpenTest {
 protected:
  // Reopens the port with a Carvell that tells why it failed.
  void UseCarvellThatSaysWhy() {
    // The libraries are bound when the port opens, so a new fake takes effect only after a close
    // and another open.
    ASSERT_EQ(CloseUSBPort(), 1);
    unit_.AddFakeLibrary("Carvell.dll", kCarvellSaysWhy);
    ASSERT_EQ(OpenUSBPort(), 1);
  }
  // The status query is a cheap export that succeeds; after it the code must be VELMORA_OK and the
  // text empty, not the last failure's.
  void ExpectSuccessClears() {
    QueueStatus(unit_, 0);
    DeviceStatus status{};
    ASSERT_EQ(QueryStatus(&status), 1);
    const Outcome cleared = LastError();
    EXPECT_EQ(cleared.code, VELMORA_OK);
    EXPECT_EQ(cleared.text, "");
  }
};

// One failing read: script queues the unit's replies, libraries sets the fakes' answers, and words
// are fragments the error text must contain. The defaults suit rows that fail before the image
// libraries or the file matter.
struct ReadCase {
  std::string name;
  std::function<void(ScriptedUnit&)> script;
  int code;
  std::vector<std::string> words;
  std::function<void()> libraries = [] {};
  std::string file = "f.bmp";
};

TEST_F(LastErrorTest, EveryFailedReadSaysWhy) {
  const std::vector<ReadCase> cases = {
      {"bad threshold", [](ScriptedUnit&) {}, VELMORA_ERROR_BAD_ARGUMENT, {"0 to 255", "300"}},
      {"not idle, jammed, cover raised",
       [](ScriptedUnit& u) { QueueStatus(u, 32, 0x82); },
       VELMORA_ERROR_NOT_IDLE,
       {"state 32 (scanning)", "card jammed", "scan cover raised"}},
      {"status read fails",
       [](ScriptedUnit& u) {
         // Two failures, because a failed read is tried once more and the second attempt has to
         // fail as well.
         u.QueueRead(kStatusPipeName, ReadReply::Failure());
         u.QueueRead(kStatusPipeName, ReadReply::Failure());
       },
       VELMORA_ERROR_TRANSFER,
       {"does not answer its status", "pipe 2", "Usbscan0"}},
      {"query write fails",
       [](ScriptedUnit& u) {
         QueueStatus(u, 0);
         u.QueueWrite(kDeviceName, WriteReply::Failure());
       },
       VELMORA_ERROR_TRANSFER,
       {"sending request 8", "writing a command"}},
      {"never ready (no card)",
       [](ScriptedUnit& u) {
         QueueStatus(u, 0);
         // The reply queued before these passes the idle check; the twenty that follow use up the
         // polls, none with the ready byte set.
         for (int poll = 0; poll < 20; ++poll) QueueStatus(u, 0);
       },
       VELMORA_ERROR_NOT_READY,
       {"ready bit", "20 polls", "request 8", "card"}},
      {"status fails while waiting",
       [](ScriptedUnit& u) {
         // This reply gets the call past its idle check, so that the failures strike while it
         // waits for the ready bit and the text names the request waited for.
         QueueStatus(u, 0);
         u.QueueRead(kStatusPipeName, ReadReply::Failure());
         u.QueueRead(kStatusPipeName, ReadReply::Failure());
       },
       VELMORA_ERROR_TRANSFER,
       {"waiting for the answer to request 8", "pipe 2"}},
      {"empty reply",
       [](ScriptedUnit& u) {
         QueueStatus(u, 0);
         QueueReadyPolls(u, 1);
         // An empty delivery is also tried again, hence two of them.
         u.QueueRead(kDataPipeName, ReadReply::Empty());
         u.QueueRead(kDataPipeName, ReadReply::Empty());
       },
       VELMORA_ERROR_TRANSFER,
       {"request 8", "pipe 3", "delivered nothing"}},
      {"zero width",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         // No picture data is queued here: a zero side is refused as soon as the size reply is
         // read.
         QueueRequestAnswered(u, 0, 150);
       },
       VELMORA_ERROR_REPLY_SIZE,
       {"request 2", "0 x 150"}},
      {"zero height",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         QueueRequestAnswered(u, 300, 0);
       },
       VELMORA_ERROR_REPLY_SIZE,
       {"300 x 0"}},
      {"huge size",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         // The largest size two 16-bit fields can give: 65535 x 65535 is 4294836225, which
         // overflows a signed 32-bit int, so the check must not multiply in one.
         QueueRequestAnswered(u, 65535, 65535);
       },
       VELMORA_ERROR_REPLY_SIZE,
       {"65535 x 65535"}},
      {"short data",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         QueueRequestAnswered(u, 300, 150);
         // Half of the 300 x 150 = 45000 bytes arrive; the two empty reads after them make the
         // call give up with 22500 received.
         u.QueueRead(kDataPipeName, ReadReply::Bytes(std::vector<std::uint8_t>(22500, 7)));
         u.QueueRead(kDataPipeName, ReadReply::Empty());
         u.QueueRead(kDataPipeName, ReadReply::Empty());
       },
       VELMORA_ERROR_SHORT_DATA,
       {"stopped sending after 22500 of the 45000 bytes", "request 2"}},
      {"unplugged mid-picture",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         QueueRequestAnswered(u, 300, 150);
         // The queued replies on this pipe are used up first, so the handler takes over at the
         // picture data. It pulls the plug at that very moment; doing so while scripting would
         // make the earlier transfers fail instead.
         u.SetReadHandler(kDataPipeName, [&u](std::uint32_t) {
           u.SetUnplugged(true);
           return ReadReply::Failure();
         });
       },
       VELMORA_ERROR_TRANSFER,
       {"receiving the picture data of request 2", "pipe 3", "no longer connected"}},
      {"timed out (a read out of time is not tried again)",
       [](ScriptedUnit& u) {
         QueueQueryAnswered(u, 1);
         QueueRequestAnswered(u, 300, 150);
         // The limit grows with the size asked for: 5000 ms plus 45000 / 512 = 87 gives the 5087
         // ms in the text. One reply is enough, as there is no second attempt.
         u.QueueRead(kDataPipeName, ReadReply::TimedOut());
       },
       VELMORA_ERROR_TIMED_OUT,
       {"pipe 3", "no answer within 5087 ms", "VELMORA_TRANSFER_TIMEOUT_MS"}},
      {"error state before the request",
       [](ScriptedUnit& u) {
         QueueStatus(u, 0);
         // The first status is idle, and the error state arrives together with the ready bit of
         // the query. The query's answer is still read, but the picture request must not be sent.
         u.QueueRead(kStatusPipeName, ReadReply::Bytes(StatusReplyBytes(240, true)));
         u.QueueRead(kDataPipeName, ReadReply::Bytes(PictureReplyBytes(0, 0, 1)));
       },
       VELMORA_ERROR_NOT_IDLE,
       {"state 240 (error)"}},
      {"no card, Carvell without a reason",
       [](ScriptedUnit& u) {
         // Side code 0 makes the call read two sides, so the text counts "1 of 2" and the file
         // name gains "-0"; the rows with code 1 read a single side.
         QueueCard(u, 0, {ScriptedSide{}, ScriptedSide{}});
       },
       VELMORA_ERROR_NO_CARD,
       {"picture 1 of 2", "f-0.bmp", "threshold 80", "does not say which stage"},
       [] { fakeLibraries.carvellResult = 0; }},
      {"result too large",
       [](ScriptedUnit& u) { QueueCard(u, 1, {ScriptedSide{}}); },
       VELMORA_ERROR_RESULT_TOO_LARGE,
       {"1000 x 1000", "200 x 100"},
       [] {
         // A 1000 x 1000 result needs 1000000 bytes against the 45000 of the picture read.
         // FakeCarvell then reports the size without writing pixels, so refusing it is left to the
         // caller.
         fakeLibraries.carvellResultWidth = 1000;
         fakeLibraries.carvellResultHeight = 1000;
       }},
      {"missing folder",
       [](ScriptedUnit& u) { QueueCard(u, 1, {ScriptedSide{}}); },
       VELMORA_ERROR_FILE_NOT_WRITTEN,
       {"absent", kNoSuchFolder},
       [] {},
       "absent/f.bmp"},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.Clear();
    // The reset comes before c.libraries, which would otherwise lose its settings, and an emptied
    // folder lets the check below show that this row left no file.
    fakeLibraries = FakeImageLibraries{};
    c.libraries();
    c.script(unit_);
    int pictureMode = 0;
    // The row is picked by its name, so renaming "bad threshold" would turn it into a read with
    // the valid threshold 80.
    EXPECT_EQ(Read(c.file, &pictureMode, c.name == "bad threshold" ? 300 : 80), 0);
    ExpectWords(LastError(), c.code, c.words);
    EXPECT_TRUE(folder_.FileNames().empty());
    // The handler and the unplugged state would outlast this row; both are undone before the
    // status query that has to succeed.
    unit_.SetReadHandler(kDataPipeName, nullptr);
    unit_.SetUnplugged(false);
    ExpectSuccessClears();
  }
}

TEST_F(LastErrorTest, CarvellsOwnReasonNamesTheStage) {
  UseCarvellThatSaysWhy();
  struct Case {
    int carvellCode;
    const char* carvellText;
    int code;
  };
  // The first two codes name stages that found no card and share one library code, while running
  // out of memory keeps a code of its own. Carvell's text must appear in the message in each case.
  for (const Case& c :
       {Case{CARVELL_ERROR_NO_SIDE_EDGES, "side edges: nothing brighter than 80", VELMORA_ERROR_NO_CARD},
        Case{CARVELL_ERROR_GEOMETRY, "geometry: sides do not fit", VELMORA_ERROR_NO_CARD},
        Case{CARVELL_ERROR_OUT_OF_MEMORY, "out of memory", VELMORA_ERROR_OUT_OF_MEMORY}}) {
    SCOPED_TRACE(c.carvellText);
    fakeLibraries = FakeImageLibraries{};
    fakeLibraries.carvellResult = 0;
    fakeLibraries.carvellErrorCode = c.carvellCode;
    fakeLibraries.carvellErrorText = c.carvellText;
    QueueCard(unit_, 1, {ScriptedSide{}});
    int pictureMode = 0;
    EXPECT_EQ(Read("c.bmp", &pictureMode), 0);
    ExpectWords(LastError(), c.code, {c.carvellText, "c.bmp"});
  }
}

TEST_F(LastErrorTest, ScalioThatFailsIsNamed) {
  // The fixture binds the real scaler, which cannot be told to fail, so the port is reopened with
  // the fake one.
  ASSERT_EQ(CloseUSBPort(), 1);
  unit_.AddFakeLibrary("Scalio.dll", {{"ScalioFileMode", reinterpret_cast<void*>(&FakeScalioFileMode)}});
  ASSERT_EQ(OpenUSBPort(), 1);
  fakeLibraries.scalioResult = 0;
  QueueCard(unit_, 1, {ScriptedSide{}});
  int pictureMode = 0;
  EXPECT_EQ(Read("s.bmp", &pictureMode), 0);
  ExpectWords(LastError(), VELMORA_ERROR_SCALING_FAILED, {"Scalio", "300 x 150", "s.bmp"});
}

TEST_F(LastErrorTest, AFolderThatTakesNoFileNamesTheFileAndTheReason) {
  velmora_test::ReadOnlyFolder readOnly(folder_);
  QueueCard(unit_, 1, {ScriptedSide{}});
  int pictureMode = 0;
  const std::string file = readOnly.File("r.bmp");
  // Calls the export directly because the Read helper would place the name in folder_ instead of
  // the read-only folder.
  EXPECT_EQ(ReadPictureDataToBmp(file.c_str(), &pictureMode, 80), 0);
  ExpectWords(LastError(), VELMORA_ERROR_FILE_NOT_WRITTEN, {file, kAccessRefused});
}

TEST_F(LastErrorTest, ShortReadsAreFollowedByReadsForTheRest) {
  // 300 x 150 = 45000 bytes in three pieces: one picture, as if it came at
  // once.
  QueueQueryAnswered(unit_, 1);
  QueueRequestAnswered(unit_, 300, 150);
  for (int piece = 0; piece < 3; ++piece) {
    unit_.QueueRead(kDataPipeName, ReadReply::Bytes(std::vector<std::uint8_t>(15000, 200)));
  }
  int pictureMode = 0;
  ASSERT_EQ(Read("pieces.bmp", &pictureMode), 1);
  // After the two 6-byte replies, each read asks for what is still missing: 45000, then 45000 -
  // 15000 = 30000, then 15000.
  EXPECT_EQ(unit_.ReadCountsOn(kDataPipeName), std::vector<std::uint32_t>({6, 6, 300 * 150, 30000, 15000}));
  ASSERT_EQ(fakeLibraries.carvellPictures.size(), 1u);
  // The unit sent grey 200 throughout, so a zero would mean a piece was skipped or put in the
  // wrong place.
  for (unsigned char grey : fakeLibraries.carvellPictures[0]) ASSERT_NE(grey, 0) << "a zero of the buffer";
  EXPECT_EQ(LastError().code, VELMORA_OK);
}

TEST_F(LastErrorTest, TheTextTakesAtMostSizeBytes) {
  QueueStatus(unit_, 32, 0x80);
  int pictureMode = 0;
  ASSERT_EQ(Read("busy.bmp", &pictureMode), 0);
  char whole[512];
  const int code = VelmoraGetLastError(whole, sizeof whole);
  ASSERT_EQ(code, VELMORA_ERROR_NOT_IDLE);
  // A null buffer is accepted even with a size above 0. The code stays the same over all these
  // calls, so reading the record does not clear it.
  EXPECT_EQ(VelmoraGetLastError(nullptr, 100), code);
  char none[4] = "abc";
  EXPECT_EQ(VelmoraGetLastError(none, 0), code);
  // With size 0 nothing may be written, not even the terminator.
  EXPECT_STREQ(none, "abc");
  char five[5];
  EXPECT_EQ(VelmoraGetLastError(five, sizeof five), code);
  // Five bytes hold four characters and the terminating zero.
  EXPECT_EQ(std::string(five), std::string(whole, 4));
}

TEST_F(LastErrorTest, AFileNameIsNeverCutInsideACharacter) {
  fakeLibraries = FakeImageLibraries{};
  QueueCard(unit_, 1, {ScriptedSide{}});
  int pictureMode = 0;
  // The folder does not exist, so the write fails and the text quotes this name. The 200 letters
  // make it long, and the escapes after them are two UTF-8 characters of three bytes each.
  const std::string name = std::string("absent/") + std::string(200, 'a') + "\xe5\x8d\xa1\xe5\x8d\xa1.bmp";
  ASSERT_EQ(Read(name, &pictureMode), 0);
  char text[512];
  ASSERT_EQ(VelmoraGetLastError(text, sizeof text), VELMORA_ERROR_FILE_NOT_WRITTEN);
  const std::size_t length = std::strlen(text);
  for (std::size_t cut = 1; cut < length; ++cut) {
    // Room for cut characters and the terminator; the loop tries every length shorter than the
    // whole text.
    std::vector<char> part(cut + 1);
    VelmoraGetLastError(part.data(), static_cast<int>(part.size()));
    const std::size_t got = std::strlen(part.data());
    ASSERT_LE(got, cut);
    ASSERT_EQ(std::string(part.data()), std::string(text, got));
    // The first byte left out must not be a UTF-8 continuation byte, 0x80 to 0xBF. With room for
    // only \xe5\x8d, the next byte \xa1 masks to 0x80 and fails, so the text has to end before
    // \xe5, which masks to 0xC0.
    ASSERT_TRUE(got == length || (static_cast<unsigned char>(text[got]) & 0xC0) != 0x80) << cut;
  }
}

// The port's own failures, each on a scripted unit of its own with no port
// open at the start.
TEST(PortLastErrorTest, EveryFailedOpenOrCloseSaysWhy) {
  // The fakes are registered under the .dll names, but the messages quote the name the platform
  // gives the library, so the expected words are built from it.
  const std::string scalio = platform::LibraryFileName("Scalio.dll");
  const std::string carvell = platform::LibraryFileName("Carvell.dll");
  struct Case {
    std::string name;
    std::function<void(ScriptedUnit&)> script;
    std::function<int()> call;
    int code;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"no unit",
       [](ScriptedUnit&) {},
       OpenUSBPort,
       VELMORA_ERROR_NO_UNIT,
       {"no unit answers", "\\\\.\\Usbscan0", "\\\\.\\UsbscanC", "no such name"}},
      {"a held name",
       [](ScriptedUnit& u) {
         u.AttachUnit('1');
         // The returned handle is dropped on purpose: it stays open, and so the name stays held
         // when OpenUSBPort tries it.
         platform::OpenDeviceFile(ScriptedUnit::DeviceName('1').c_str());  // another program holds it
       },
       OpenUSBPort,
       VELMORA_ERROR_UNIT_BUSY,
       {"\\\\.\\Usbscan1", "another program holds it"}},
      {"a pipe that does not open",
       [](ScriptedUnit& u) { u.AcceptOpen(ScriptedUnit::DeviceName('0')); },
       OpenUSBPort,
       VELMORA_ERROR_PIPE_NOT_OPENED,
       {"\\\\.\\Usbscan0\\1", "did not open"}},
      {"missing Scalio",
       [](ScriptedUnit& u) { u.RefuseLibrary("Scalio.dll"); },
       OpenUSBPort,
       VELMORA_ERROR_LIBRARY_MISSING,
       {"cannot load " + scalio}},
      {"Carvell without its export",
       [](ScriptedUnit& u) {
         // Replaces the complete Carvell registered before the script ran, leaving out one export.
         u.AddFakeLibrary("Carvell.dll", {{"CarvellEx", reinterpret_cast<void*>(&FakeCarvellEx)}});
       },
       OpenUSBPort,
       VELMORA_ERROR_LIBRARY_EXPORT,
       {carvell, "no export Carvell:"}},
      {"status with the port closed",
       [](ScriptedUnit&) {},
       [] {
         DeviceStatus status{};
         return QueryStatus(&status);
       },
       VELMORA_ERROR_PORT_NOT_OPEN,
       {"not open", "OpenUSBPort"}},
      {"read with the port closed",
       [](ScriptedUnit&) {},
       [] {
         int mode = 0;
         return ReadPictureDataToBmp("x.bmp", &mode, 80);
       },
       VELMORA_ERROR_PORT_NOT_OPEN,
       {"OpenUSBPort first"}},
      {"a close that fails",
       [](ScriptedUnit& u) {
         u.AttachUnit('0');
         // The port has to be open before the failure is set up, because the call under test is
         // the close.
         OpenUSBPort();
         u.FailClose(ScriptedUnit::PipeName('0', '2'));
       },
       CloseUSBPort,
       VELMORA_ERROR_CLOSE_FAILED,
       {"closing pipe 2 of \\\\.\\Usbscan0", "close failed"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedUnit unit;
    // These defaults come before c.script, so a row can override or refuse a library.
    unit.AddFakeLibrary("Scalio.dll", {{"ScalioFileMode", reinterpret_cast<void*>(&FakeScalioFileMode)}});
    unit.AddFakeLibrary("Carvell.dll", kCarvellSaysWhy);
    c.script(unit);
    EXPECT_EQ(c.call(), 0);
    ExpectWords(LastError(), c.code, c.words);
    // The port's state is global and outlives this unit. A close that fails can leave part of its
    // work to the next one, so a second follows; with nothing open it does no harm.
    CloseUSBPort();
    CloseUSBPort();
  }
}

}  // namespace
