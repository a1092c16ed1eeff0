// The bridge's parts in-process, on both targets: the strict JSON reader,
// the scan body, the event hub's order and replay, the picture store's ids,
// expiry and deletion on a clock of the test's own, the BMP reader on
// damaged files, the PNG writer's checksums, the command line, and the
// unit owner's last error on a fake device library with and without its
// last-error export.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <future>
#include <set>
#include <string>
#include <vector>

#include "api/json.h"
#include "api/openapi.h"
#include "api/request_bodies.h"
#include "events/event_hub.h"
#include "options/bridge_options.h"
#include "pictures/grey_picture.h"
#include "pictures/picture_store.h"
#include "scratch_folder.h"
#include "unit/device_error.h"
#include "unit/unit_owner.h"

namespace {

using namespace bridge;

// The text is a plain C string, so a case cannot hold a NUL byte: the text would end there.
struct JsonCase {
  const char* text;
  bool valid;
};

TEST(BridgeJsonTest, AcceptsOnlyStrictJson) {
  // Doubled backslashes reach the parser as JSON escapes, while \xe4\xb8\xad and the like are raw
  // bytes. The table therefore tests escape handling and the check for well-formed UTF-8
  // separately.
  const JsonCase cases[] = {
      {"{}", true},
      {" {\"a\": [1, -2.5e3, true, false, null, \"x\\u00e9\\ud83d\\ude00\"]} ", true},
      {"\"\xe4\xb8\xad\"", true},
      {"", false},
      {"{", false},
      {"{\"a\":1,}", false},
      {"[1,]", false},
      {"{\"a\":1} {}", false},
      {"{'a':1}", false},
      {"{\"a\":01}", false},
      {"{\"a\":1.}", false},
      {"{\"a\":.5}", false},
      {"{\"a\":+1}", false},
      {"{\"a\":1,\"a\":2}", false},
      {"\"\\ud800\"", false},
      {"\"\\udc00\"", false},
      {"\"\xc0\xaf\"", false},      // overlong '/'
      {"\"\xed\xa0\x80\"", false},  // an encoded surrogate
      {"\"\xff\"", false},
      {"\"a\nb\"", false},
      {"\"\\x41\"", false},
      {"tru", false},
      {"nul", false},
      {"/* no */ {}", false},
  };
  // Value and error are new for each case, so nothing left by one parse is printed with the next.
  // EXPECT lets the rest of the table run after a mismatch.
  for (const JsonCase& test : cases) {
    JsonValue value;
    std::string error;
    EXPECT_EQ(ParseJson(test.text, &value, &error), test.valid) << test.text << ": " << error;
  }
  JsonValue value;
  std::string error;
  // The surrogate pair must be joined into one code point before encoding: 0x10000 + (0x3D << 10)
  // + 0x200 is U+1F600, four bytes in UTF-8. Encoding each half separately would give six bytes,
  // which the table above refuses as raw input.
  ASSERT_TRUE(ParseJson("\"\\u00e9\\ud83d\\ude00\"", &value, &error));
  EXPECT_EQ(value.text, "\xc3\xa9\xf0\x9f\x98\x80");
}

TEST(BridgeJsonTest, NestingIsLimited) {
  std::string error;
  JsonValue value;
  // The limit is inclusive: kMaxJsonDepth open arrays pass and one more is refused.
  EXPECT_TRUE(ParseJson(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']'), &value, &error));
  EXPECT_FALSE(
      ParseJson(std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']'), &value, &error));
  // This text is also unfinished, so false alone proves little. The point is that the call
  // returns: a recursive reader that checked depth too late would run out of stack first.
  EXPECT_FALSE(ParseJson(std::string(100000, '['), &value, &error)) << "no stack overflow";
}

TEST(BridgeJsonTest, QuotesWhatItWrites) {
  EXPECT_EQ(JsonQuote("a\"b\\c\n\x01"), "\"a\\\"b\\\\c\\u000a\\u0001\"");
  JsonValue value;
  std::string error;
  // The writer's output has to satisfy the strict reader. Only "t" is compared afterwards; the
  // number and the boolean just have to be written so that they parse.
  ASSERT_TRUE(
      ParseJson(JsonObject().Add("t", "line\r\n\"q\"").Add("n", 5).Add("b", true).Text(), &value, &error));
  EXPECT_EQ(value.Member("t")->text, "line\r\n\"q\"");
}

TEST(BridgeScanBodyTest, ThresholdOnly) {
  // An empty body and an empty object both give the default of 80, and 0 and 255 are the inclusive
  // ends. 8e1 equals 80 but is refused, so the spelling counts and not just the value. The
  // twenty-digit number does not fit in 64 bits and must be refused, not wrapped into range.
  struct Case {
    const char* body;
    bool valid;
    int threshold;
  } cases[] = {
      {"", true, 80},
      {"{}", true, 80},
      {"{\"threshold\":0}", true, 0},
      {"{\"threshold\":255}", true, 255},
      {"{\"threshold\":256}", false, 0},
      {"{\"threshold\":-1}", false, 0},
      {"{\"threshold\":80.5}", false, 0},
      {"{\"threshold\":8e1}", false, 0},
      {"{\"threshold\":\"80\"}", false, 0},
      {"{\"threshold\":99999999999999999999}", false, 0},
      {"{\"method\":\"bilinear\"}", false, 0},
      {"{\"other\":1}", false, 0},
      {"[]", false, 0},
  };
  for (const Case& test : cases) {
    ScanRequest request;
    std::string error;
    EXPECT_EQ(ParseScanRequest(test.body, &request, &error), test.valid) << test.body;
    // The threshold in a refused row is filler and is not compared.
    if (test.valid) {
      EXPECT_EQ(request.threshold, test.threshold) << test.body;
    }
  }
}

// Reads the number after each "id: " in a stream's text; stoull stops at the first character that
// is no digit. The search does not look for line starts, so event data used with it must not
// contain "id: ".
std::vector<std::uint64_t> IdsIn(const std::string& text) {
  std::vector<std::uint64_t> ids;
  for (std::size_t at = text.find("id: "); at != std::string::npos; at = text.find("id: ", at + 1)) {
    ids.push_back(std::stoull(text.substr(at + 4)));
  }
  return ids;
}

TEST(BridgeEventHubTest, StreamsInOrderAndReplaysAfterAnId) {
  EventHub hub;
  std::shared_ptr<EventStream> live = hub.SubscribeFromNow();
  int wakes = 0;
  // The wake is set before the first Publish so that each event is counted. It fires once per
  // event even though nothing is taken in between: five events, five wakes.
  live->SetWake([&wakes] { ++wakes; });
  for (int i = 0; i < 5; ++i) hub.Publish("status", "{\"n\":" + std::to_string(i) + "}");
  EXPECT_EQ(wakes, 5);
  // Starts as true so that the false checked below must have been written by TakePending.
  bool ended = true;
  const std::string text = live->TakePending(&ended);
  EXPECT_FALSE(ended);
  EXPECT_EQ(IdsIn(text), (std::vector<std::uint64_t>{1, 2, 3, 4, 5}));
  // Ids start at 1 and n at 0, so id 3 carries n 2. The blank line at the end closes the event.
  EXPECT_NE(text.find("id: 3\nevent: status\ndata: {\"n\":2}\n\n"), std::string::npos);
  // Taking empties the stream; a second call must not deliver the same events again.
  EXPECT_EQ(live->TakePending(&ended), "");

  // The argument is the last id the client has seen, so replay begins one after it. An id beyond
  // the newest, here 99 against 5, replays nothing instead of everything.
  EXPECT_EQ(IdsIn(hub.Subscribe(3)->TakePending(&ended)), (std::vector<std::uint64_t>{4, 5}));
  EXPECT_EQ(IdsIn(hub.Subscribe(99)->TakePending(&ended)), std::vector<std::uint64_t>{})
      << "an id from the future";
  // The end is learned through the next TakePending, also on a stream that has already been
  // drained.
  hub.EndStreams();
  live->TakePending(&ended);
  EXPECT_TRUE(ended);
}

TEST(BridgeEventHubTest, ATooOldIdIsToldWhatWasLost) {
  EventHub hub;
  // Ten events more than the hub keeps push out ids 1 to 10. A client that last saw id 1 has
  // therefore lost 2 to 10, and its replay starts at 11.
  for (std::size_t i = 0; i < EventHub::kKeptEvents + 10; ++i) hub.Publish("status", "{}");
  bool ended = false;
  const std::string text = hub.Subscribe(1)->TakePending(&ended);
  EXPECT_NE(text.find("event: events-lost\ndata: {\"firstLost\":2}"), std::string::npos);
  const std::vector<std::uint64_t> ids = IdsIn(text);
  // One more id than the kept events: the first belongs to the events-lost notice, which comes
  // ahead of them. That is why the replay is checked from ids[1].
  ASSERT_EQ(ids.size(), EventHub::kKeptEvents + 1);
  EXPECT_EQ(ids[1], 11u);
  EXPECT_EQ(ids.back(), EventHub::kKeptEvents + 10);
}

// A device library file: 8-bit grey, 1078-byte headers, bottom-up rows.
std::string GreyBmp(std::uint32_t width, std::uint32_t height, std::uint8_t seed) {
  // BMP rows are padded to a multiple of four bytes: a width of 5 takes 8 bytes and a width of 9
  // takes 12. The padding stays zero.
  const std::uint32_t stride = (width + 3) & ~3u;
  std::string file(1078 + stride * height, '\0');
  // Writes the low byte first, as BMP wants, whatever the byte order of the machine.
  auto put32 = [&file](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
  };
  // The headers are 14 bytes of file header, 40 of picture header and 256 palette entries of 4
  // bytes: 1078, which is also the offset of the rows stored at byte 10.
  file[0] = 'B', file[1] = 'M';
  put32(2, static_cast<std::uint32_t>(file.size()));
  put32(10, 1078);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  file[26] = 1, file[28] = 8;
  put32(34, stride * height);
  // Palette entry i has blue, green and red all equal to i, so a pixel's index is its grey value.
  for (std::uint32_t i = 0; i < 256; ++i) put32(54 + 4 * i, i | i << 8 | i << 16);
  for (std::uint32_t y = 0; y < height; ++y) {
    // The factors make neighbouring columns and rows differ, so swapped or shifted rows show up.
    // The sum is cut to one byte, and the seed sets one picture apart from another.
    for (std::uint32_t x = 0; x < width; ++x)
      file[1078 + y * stride + x] = static_cast<char>(seed + x * 7 + y * 13);
  }
  return file;
}

TEST(BridgeGreyPictureTest, ReadsBottomUpRowsAndRefusesDamagedFiles) {
  GreyPicture picture;
  std::string error;
  ASSERT_TRUE(ReadGreyBmp(GreyBmp(5, 3, 1), &picture, &error)) << error;
  EXPECT_EQ(picture.width, 5u);
  EXPECT_EQ(picture.height, 3u);
  // A positive height means bottom-up rows, so the top left pixel comes from file row 2: seed 1 +
  // 0 * 7 + 2 * 13 = 27. A reader that did not flip the rows would give 1.
  EXPECT_EQ(picture.pixels[0], static_cast<std::uint8_t>(1 + 2 * 13)) << "the file's last row is the top";

  const std::string good = GreyBmp(5, 3, 1);
  // One byte short of the full headers, one byte short of the last row, and a bare signature: each
  // length must be checked before the bytes are read.
  std::vector<std::string> damaged = {good.substr(0, 1077), good.substr(0, good.size() - 1), "BM"};
  // Byte 19 is the second byte of the width, which becomes 0x7F05. The rows would then need far
  // more bytes than the file has.
  std::string huge = good;
  huge[19] = '\x7f';  // width 32517 + ...
  damaged.push_back(huge);
  std::string deep = good;
  // Byte 28 holds the bits per pixel; only the 8-bit form fits the reader's one byte per pixel.
  deep[28] = 24;
  damaged.push_back(deep);
  std::string offset = good;
  offset[12] = '\x7f';  // rows far beyond the file
  damaged.push_back(offset);
  for (const std::string& file : damaged) EXPECT_FALSE(ReadGreyBmp(file, &picture, &error));
}

// The CRC-32 that PNG uses, worked out bit by bit with the reflected polynomial. It shares nothing
// with the encoder, so a mistake there cannot cancel itself out in the comparison.
std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    c ^= byte;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return c ^ 0xFFFFFFFFu;
}

// Each byte passes through unsigned char because a plain char of 0x80 or more may be negative and
// would spread its sign over the higher bits. The first is widened to 32 bits unsigned before the
// shift by 24, which could overflow an int.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) << 24 |
         static_cast<unsigned char>(bytes[at + 1]) << 16 | static_cast<unsigned char>(bytes[at + 2]) << 8 |
         static_cast<unsigned char>(bytes[at + 3]);
}

TEST(BridgeGreyPictureTest, PngChunksCarryTheirChecksumsAcrossManyBlocks) {
  GreyPicture picture;
  // Each PNG row has a filter byte in front, so the data is 200 * 701 = 140200 bytes. A stored
  // deflate block holds at most 65535, which makes blocks of 65535, 65535 and 9130 bytes.
  picture.width = 700;
  picture.height = 200;  // 140200 bytes of rows: three stored blocks
  picture.pixels.assign(700 * 200, 0);
  for (std::size_t i = 0; i < picture.pixels.size(); ++i)
    picture.pixels[i] = static_cast<std::uint8_t>(i * 31);
  const std::string png = EncodeGreyPng(picture);
  ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  std::vector<std::string> types;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte checksum, hence the step of
  // 12 + length. The walk starts after the 8-byte signature.
  for (std::size_t at = 8; at < png.size();) {
    const std::uint32_t length = BigEndian(png, at);
    ASSERT_LE(at + 12 + length, png.size());
    types.push_back(png.substr(at + 4, 4));
    // The checksum covers the type and the data but not the length.
    EXPECT_EQ(BigEndian(png, at + 8 + length), Crc32(png.substr(at + 4, 4 + length))) << types.back();
    at += 12 + length;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  // The width follows the signature, the length and the type of IHDR: 8 + 4 + 4 = 16. The height
  // comes right after it.
  EXPECT_EQ(BigEndian(png, 16), 700u);
  EXPECT_EQ(BigEndian(png, 20), 200u);
}

class BridgePictureStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Ready()); }
  // A failed ASSERT in here returns from Write alone; the calling test goes on. Binary mode keeps
  // Windows from changing newline bytes inside the picture.
  void Write(const std::string& name, const std::string& bytes) {
    std::FILE* file = std::fopen(folder_.File(name).c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  velmora_test::ScratchFolder folder_;
  std::uint64_t now_ = 1000;
  // Must stay below folder_, whose path its initializer reads; members are built in order of
  // declaration. The clock reads now_ through this, so a test moves time by assigning to now_.
  PictureStore store_{folder_.Path(), 600, [this] { return now_; }};
};

TEST_F(BridgePictureStoreTest, IdsAreRandomAndCheckedStrictly) {
  const std::string a = PictureStore::NewRandomId(), b = PictureStore::NewRandomId();
  EXPECT_TRUE(PictureStore::IsPictureId(a));
  EXPECT_NE(a, b);
  const std::string name = PictureStore::NewScanFileName();
  EXPECT_EQ(name.substr(0, 5), "scan-");
  EXPECT_EQ(name.substr(name.size() - 4), ".bmp");
  // Too short, too long, a letter beyond hex, a capital and a path. Letter case counts, so an id
  // has one spelling only.
  for (const char* bad : {"", "0000000000000000000000000000000", "0000000000000000000000000000000G",
                          "000000000000000000000000000000000", "0000000000000000000000000000000A",
                          "../../../../../../../../../../../."}) {
    EXPECT_FALSE(PictureStore::IsPictureId(bad)) << bad;
  }
}

TEST_F(BridgePictureStoreTest, AdoptsExpiresAndDeletes) {
  Write("scan-x-0.bmp", GreyBmp(9, 4, 3));
  Write("scan-x-1.bmp", GreyBmp(9, 4, 5));
  StoredPicture first, second;
  std::string error;
  ASSERT_TRUE(store_.Adopt("scan-x-0.bmp", 0, &first, &error)) << error;
  // The first picture is still readable after this step of 1000 although the lifetime is 600: the
  // clock and the lifetime are in different units.
  now_ += 1000;
  ASSERT_TRUE(store_.Adopt("scan-x-1.bmp", 1, &second, &error)) << error;
  EXPECT_EQ(first.width, 9u);
  // Each adopted scan ends up as two files, one BMP and one PNG, and the scan-x names are gone.
  EXPECT_EQ(folder_.FileNames().size(), 4u);
  std::string bytes;
  EXPECT_TRUE(store_.Read(first.id, PictureFormat::kBmp, &bytes));
  EXPECT_EQ(bytes, GreyBmp(9, 4, 3)) << "the library's file, unchanged";
  EXPECT_TRUE(store_.Read(first.id, PictureFormat::kPng, &bytes));

  // The bound is exclusive: at exactly expiresAt the picture is no longer served. The second,
  // adopted 1000 later, stays, so the sweep removes just one.
  now_ = first.expiresAt;  // the first one's time is up
  EXPECT_FALSE(store_.Read(first.id, PictureFormat::kPng, &bytes)) << "not served even before the sweep";
  EXPECT_EQ(store_.RemoveExpired(), 1);
  EXPECT_EQ(folder_.FileNames(), (std::vector<std::string>{second.id + ".bmp", second.id + ".png"}));
  EXPECT_TRUE(store_.Remove(second.id));
  EXPECT_FALSE(store_.Remove(second.id));
  EXPECT_TRUE(folder_.FileNames().empty());
}

TEST_F(BridgePictureStoreTest, AFileThatIsNoPictureIsDeleted) {
  Write("scan-y.bmp", "BM not a picture");
  StoredPicture picture;
  std::string error;
  // A refused scan file is deleted by Adopt itself, so failed scans do not pile up in the folder.
  // A file that does not exist is an ordinary failure as well.
  EXPECT_FALSE(store_.Adopt("scan-y.bmp", 0, &picture, &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(store_.Adopt("scan-missing.bmp", 0, &picture, &error));
  EXPECT_TRUE(folder_.FileNames().empty());
  EXPECT_EQ(store_.Count(), 0u);
}

TEST(BridgeOptionsTest, CommandLine) {
  // Port 0 passes, while 65536 is one more than 16 bits hold. Listening takes a numeric address
  // and no name. An origin is an http or https scheme, a host and perhaps a port; a path, "null"
  // or a wildcard is refused.
  struct Case {
    std::vector<const char*> arguments;
    bool valid;
  } cases[] = {
      {{}, true},
      {{"--port", "0"}, true},
      {{"--port", "65536"}, false},
      {{"--port", "-1"}, false},
      {{"--listen", "0.0.0.0"}, true},
      {{"--listen", "localhost"}, false},
      {{"--allow-origin", "https://desk.example:8443"}, true},
      {{"--allow-origin", "null"}, false},
      {{"--allow-origin", "*"}, false},
      {{"--allow-origin", "https://desk.example/path"}, false},
      {{"--allow-origin", "ftp://desk.example"}, false},
      {{"--picture-lifetime", "0"}, false},
      {{"--picture-lifetime", "86400"}, true},
      {{"--port"}, false},
      {{"--other", "1"}, false},
  };
  for (const Case& test : cases) {
    // The first argument is the program's name, as in main. The casts only satisfy the char**
    // type: the parser must not write to its arguments, which are string literals here.
    std::vector<char*> argv = {const_cast<char*>("velmora-bridge")};
    for (const char* argument : test.arguments) argv.push_back(const_cast<char*>(argument));
    BridgeOptions options;
    std::string error;
    EXPECT_EQ(ParseBridgeOptions(static_cast<int>(argv.size()), argv.data(), &options, &error), test.valid)
        << (test.arguments.empty() ? "" : test.arguments[0]) << " " << error;
  }
  std::string origin;
  // Scheme and host become lower case, so that origins can be compared as plain text.
  ASSERT_TRUE(NormalizeOrigin("HTTPS://Desk.Example", &origin));
  EXPECT_EQ(origin, "https://desk.example");
}

// --- The unit owner's last error -------------------------------------------

// A device library whose record behaves as the real one's: each call sets
// it (a success clears it), so a reason read after another call is lost.
struct FakeDevice {
  // Zero makes the open fail, and only then is openCode used.
  int openResult = 1;
  int openCode = VELMORA_OK;
  int readCode = VELMORA_OK;  // VELMORA_OK: the read succeeds
  std::int32_t state = 0;     // what a status query reads
};

constexpr char kLibraryWords[] = "the library's words";
// The device functions are plain function pointers without a context argument, so they reach the
// current case through this global. It has to be set before any of them is called.
const FakeDevice* fake = nullptr;
std::atomic<int> recordCode{VELMORA_OK};  // the monitor's thread calls too

// Sets the record and turns the code into the library's return value, 1 for success and 0 for
// failure.
int Record(int code) {
  recordCode = code;
  return code == VELMORA_OK ? 1 : 0;
}

int VELMORA_CALL FakeOpen() { return Record(fake->openResult != 0 ? VELMORA_OK : fake->openCode); }
int VELMORA_CALL FakeClose() { return Record(VELMORA_OK); }
// A query succeeds in each case and thereby clears the record. An owner that asked for the state
// before the reason would find the reason gone.
int VELMORA_CALL FakeQuery(DeviceStatus* status) {
  *status = DeviceStatus{};
  status->state = fake->state;
  return Record(VELMORA_OK);
}
int VELMORA_CALL FakeRead(const char*, int* pictureMode, int) {
  *pictureMode = 1;
  return Record(fake->readCode);
}
int VELMORA_CALL FakeLastError(char* text, int size) {
  // The record is read once, so the text and the returned code agree even if another thread
  // changes it in between. With no buffer the code is still returned.
  const int code = recordCode;
  if (text != nullptr && size > 0) {
    std::snprintf(text, static_cast<std::size_t>(size), "%s", code == VELMORA_OK ? "" : kLibraryWords);
  }
  return code;
}

// The first three members set up the fake and the others are the expected outcome. An empty
// deviceName means that the answer has no deviceError at all.
struct OwnerCase {
  const char* what;
  bool tellsReason;  // the library has VelmoraGetLastError
  FakeDevice device;
  const char* code;        // the bridge's code
  int state;               // lastError.state
  const char* deviceName;  // the library's reason, "" when none
  int httpStatus;
};

// The port does not open, so no scan is tried and the expected state is -1.
OwnerCase Opening(const char* what, bool tells, int code, const char* expected, const char* name, int http) {
  OwnerCase c{what, tells, {}, expected, -1, name, http};
  c.device.openResult = 0;
  c.device.openCode = code;
  return c;
}

// The open succeeds and the read fails with the given code; state is what a status query reports
// then. Without the last-error export that state is the owner's only clue: 32 leads to
// unit-not-idle, 0 to scan-failed.
OwnerCase Scanning(const char* what, bool tells, int code, std::int32_t state, const char* expected,
                   int expectedState, const char* name, int http) {
  OwnerCase c{what, tells, {}, expected, expectedState, name, http};
  c.device.readCode = code;
  c.device.state = state;
  return c;
}

// Opens the port and scans on the owner's thread, as the routes do.
LastError RunOpenAndScan(const OwnerCase& c) {
  // Set before the owner exists, because its monitor may call the device from a thread of its own.
  fake = &c.device;
  devicebinding::DeviceFunctions functions{FakeOpen, FakeClose, FakeQuery, FakeRead,
                                           c.tellsReason ? FakeLastError : nullptr};
  EventHub events;
  UnitOwner owner(&functions, events);
  std::promise<void> done;
  // The work captures locals by reference, so this function must not return before done is set.
  // The read runs only after a successful open, so a failed open stays the last error.
  EXPECT_TRUE(owner.Submit("test", [&] {
    int pictureMode = 0;
    if (owner.OpenPort()) owner.ReadPictures("scan.bmp", 80, &pictureMode);
    done.set_value();
  }));
  done.get_future().wait();
  // Copied before Shutdown, so nothing done while closing can change the error that is returned.
  const LastError error = owner.Snapshot().lastError;
  owner.Shutdown();
  return error;
}

TEST(BridgeUnitOwnerTest, TheLastErrorCarriesTheLibrarysReasonWhenItTellsOne) {
  // The three failed opens share one bridge code but differ in HTTP status: the library's reason
  // chooses 409 or 503, and without a reason it is 502.
  const OwnerCase cases[] = {
      Opening("held", true, VELMORA_ERROR_UNIT_BUSY, "port-open-failed", "unit-busy", 409),
      Opening("no unit, older library", false, VELMORA_ERROR_NO_UNIT, "port-open-failed", "", 502),
      Opening("image library missing", true, VELMORA_ERROR_LIBRARY_MISSING, "port-open-failed",
              "image-library-missing", 503),
      Scanning("not idle, older library", false, VELMORA_ERROR_NOT_IDLE, 32, "unit-not-idle", 32, "", 502),
      Scanning("no card, older library", false, VELMORA_ERROR_NOT_READY, 0, "scan-failed", -1, "", 502),
      Scanning("error state", true, VELMORA_ERROR_NOT_IDLE, 240, "unit-not-idle", 240, "not-idle", 502),
      Scanning("no card in the unit", true, VELMORA_ERROR_NOT_READY, 0, "scan-failed", -1, "not-ready", 502),
      Scanning("timed out", true, VELMORA_ERROR_TIMED_OUT, 0, "scan-failed", -1, "timed-out", 504),
      Scanning("file not written", true, VELMORA_ERROR_FILE_NOT_WRITTEN, 0, "scan-failed", -1,
               "file-not-written", 500),
  };
  for (const OwnerCase& c : cases) {
    SCOPED_TRACE(c.what);
    const LastError error = RunOpenAndScan(c);
    EXPECT_EQ(error.code, c.code);
    EXPECT_EQ(error.state, c.state);
    EXPECT_EQ(FailureHttpStatus(error), c.httpStatus);
    JsonValue json;
    std::string why;
    ASSERT_TRUE(ParseJson(LastErrorJson(error), &json, &why)) << why;
    const JsonValue* reason = json.Member("deviceError");
    if (std::string(c.deviceName).empty()) {
      EXPECT_EQ(reason, nullptr) << "an older library tells no reason";
      continue;
    }
    ASSERT_NE(reason, nullptr);
    EXPECT_EQ(reason->Member("name")->text, c.deviceName);
    // The words match only if the reason was fetched straight after the failed call; any other
    // device call would have cleared them.
    EXPECT_EQ(reason->Member("text")->text, kLibraryWords) << "read before any other call";
  }
}

// Every code the library declares has a name of its own, and the OpenAPI
// text lists exactly those names.
TEST(BridgeDeviceErrorTest, EachCodeHasItsOwnNameAsDescribed) {
  std::vector<std::string> names;
  // Relies on the codes running without gaps from VELMORA_OK to VELMORA_ERROR_INTERNAL. A code
  // added after the last one needs this bound moved.
  for (int code = VELMORA_OK; code <= VELMORA_ERROR_INTERNAL; ++code) names.push_back(DeviceErrorName(code));
  // A set drops duplicates, so equal sizes mean that no two codes share a name.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  EXPECT_EQ(std::string(DeviceErrorName(VELMORA_ERROR_INTERNAL + 1)), "unknown");
  names.push_back("unknown");

  JsonValue api;
  std::string why;
  ASSERT_TRUE(ParseJson(OpenApiText(8707), &api, &why)) << why;
  const JsonValue* described =
      api.Member("components")->Member("schemas")->Member("DeviceError")->Member("properties");
  ASSERT_NE(described, nullptr);
  std::vector<std::string> listed;
  for (const JsonValue& name : described->Member("name")->Member("enum")->items) listed.push_back(name.text);
  // The order counts too: the enum must list the names by rising code, with "unknown" last.
  EXPECT_EQ(listed, names);
}

}  // namespace
