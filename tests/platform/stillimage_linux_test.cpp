// The Linux stand-in's pieces that need no unit: which names are the
// driver's, the frame header, where libraries are looked for, and the
// lock's reliance on a zeroed pthread mutex.
#include <gtest/gtest.h>

#include <cstring>

#include <pthread.h>

#include "platform/posix/library_search.h"
#include "platform/stillimage_wire.h"
#include "velmora_version.h"

namespace {

namespace wire = platform::stillimage;

TEST(DriverNameTest, ParsesDeviceAndPipeNamesOnly) {
  // For names that must be refused, device and endpoint are placeholders and are not compared.
  struct Case {
    const char* name;
    bool parses;
    char device;
    std::uint8_t endpoint;
  };
  // Undoing the escapes, the third name is \\.\USBSCAN0\2: the prefix matches in either case, '0'
  // is the device and '2' the endpoint, kept as a character, not the number 2. Device and endpoint
  // are one character each, so 01 and \12 are refused.
  const Case cases[] = {
      {"\\\\.\\Usbscan0", true, '0', wire::kDeviceEndpoint},
      {"\\\\.\\Usbscan:", true, ':', wire::kDeviceEndpoint},
      {"\\\\.\\USBSCAN0\\2", true, '0', '2'},
      {"\\\\.\\UsbscanC\\3", true, 'C', '3'},
      {"\\\\.\\Usbscan", false, 0, 0},
      {"\\\\.\\Usbscan0\\", false, 0, 0},
      {"\\\\.\\Usbscan0\\12", false, 0, 0},
      {"\\\\.\\Usbscan01", false, 0, 0},
      {"\\\\.\\Usbscan0\\\0", false, 0, 0},
      {"\\\\.\\Usbsca", false, 0, 0},
      {"/dev/usb/scanner0", false, 0, 0},
      {"", false, 0, 0},
      {nullptr, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so values from an earlier name cannot satisfy the comparisons.
    wire::DriverName parsed{};
    EXPECT_EQ(wire::ParseDriverName(c.name, &parsed), c.parses) << (c.name ? c.name : "(null)");
    if (c.parses) {
      EXPECT_EQ(parsed.deviceCharacter, c.device);
      EXPECT_EQ(parsed.endpoint, c.endpoint);
    }
  }
}

TEST(FrameHeaderTest, RoundTripsAndRejectsUnknownFrames) {
  std::uint8_t bytes[wire::kFrameHeaderBytes];
  wire::EncodeFrameHeader({wire::FrameType::kInReply, wire::kTransferFailed, 0x01020304u}, bytes);
  // Type 6, result 1, two zero bytes, then the length with its lowest byte first: 0x01020304
  // becomes 4, 3, 2, 1. Four different bytes expose any change of order.
  const std::uint8_t expected[] = {6, 1, 0, 0, 4, 3, 2, 1};
  EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
  wire::FrameHeader header{};
  ASSERT_TRUE(wire::DecodeFrameHeader(bytes, &header));
  EXPECT_EQ(header.type, wire::FrameType::kInReply);
  EXPECT_EQ(header.result, wire::kTransferFailed);
  EXPECT_EQ(header.payloadBytes, 0x01020304u);

  // 0 and 7 lie just outside the known types, and 255 is the largest byte. The other bytes are
  // zero, so only the type can cause the refusal.
  for (std::uint8_t type : {0, 7, 255}) {
    const std::uint8_t bad[] = {type, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(wire::DecodeFrameHeader(bad, &header)) << int(type);
  }
  const std::uint8_t reservedSet[] = {5, 0, 1, 0, 4, 0, 0, 0};
  EXPECT_FALSE(wire::DecodeFrameHeader(reservedSet, &header));
}

TEST(LibrarySearchTest, MapsWindowsNamesAndLooksInTheProgramFolderFirst) {
  using platform::posix::LibraryCandidates;
  using List = std::vector<std::string>;
  // Taken from the version header, so the expected names follow a change of major version.
  const std::string major = "." + std::to_string(VELMORA_VERSION_MAJOR);
  EXPECT_EQ(LibraryCandidates("Scalio.dll", "/opt/kit/bin"),
            (List{"/opt/kit/bin/libScalio.so", "libScalio.so" + major, "libScalio.so"}));
  // The suffix is removed whatever its case, while the rest of the name keeps its own.
  EXPECT_EQ(LibraryCandidates("Carvell.DLL", "/opt/kit/bin"),
            (List{"/opt/kit/bin/libCarvell.so", "libCarvell.so" + major, "libCarvell.so"}));
  // Without a program folder the first candidate is left out, rather than becoming a path under
  // the root folder. A name with no suffix is mapped too.
  EXPECT_EQ(LibraryCandidates("VelmoraDll", ""), (List{"libVelmoraDll.so" + major, "libVelmoraDll.so"}));
  EXPECT_EQ(LibraryCandidates("./libX.so", "/opt"), (List{"./libX.so"})) << "a path is loaded as given";
  // A Windows path gives no candidates at all, unlike the path with a forward slash above.
  EXPECT_TRUE(LibraryCandidates("..\\Scalio.dll", "/opt").empty());
  EXPECT_TRUE(LibraryCandidates("", "/opt").empty());
}

TEST(LibrarySearchTest, ProgramFolderIsWhereThisTestRuns) {
  const std::string folder = platform::posix::RunningProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder[0], '/');
}

// platform::Lock keeps a pthread mutex in zeroed storage, which is a
// statically initialised mutex only where the initialiser is all zeros.
TEST(LockStorageTest, StaticMutexInitialiserIsAllZeroBytes) {
  const pthread_mutex_t initialiser = PTHREAD_MUTEX_INITIALIZER;
  // Same size as the mutex, so memcmp covers its whole storage, padding included.
  const unsigned char zeros[sizeof initialiser] = {};
  EXPECT_EQ(std::memcmp(&initialiser, zeros, sizeof initialiser), 0);
}

}  // namespace
