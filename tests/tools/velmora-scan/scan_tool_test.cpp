// velmora-scan run in this process against velmora-unitsim processes, with
// the device library linked in (bound through a loader of its exports, as
// the program binds the DLL) and the pauses on a virtual clock: the exit
// status and the message of each fault, -L with two units, -d, --batch
// with inserted cards and Ctrl-C, and --format keeping the pixels.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "VelmoraDll.h"
#include "bmp_files.h"
#include "exit_codes.h"
#include "platform/platform.h"
#include "platform/testing/virtual_clock.h"
#include "png_files.h"
#include "read_only_folder.h"
#include "scan_tool.h"
#include "scratch_folder.h"
#include "unit_process_linux.h"
#include "velmora_version.h"
#include "whole_file.h"

namespace {

using velmora_test::PrivateRuntimeFolder;
using velmora_test::UnitProcess;
using velmora_test::WorkInScratchFolder;

// Only the address of this variable is used, as a library handle that is not null; its value is
// never read.
int libraryToken;
bool libraryMissing = false;

// Returns null once libraryMissing is set, which is how a test makes the load fail without
// touching any real library file.
void* LoadLinkedLibrary(const char*) { return libraryMissing ? nullptr : &libraryToken; }
// Looks an export up by its exact name and gives the address of the function linked into this
// program. Names outside these five get nullptr, so an export the tool comes to need must be added
// here as well.
void* FindLinkedExport(void*, const char* name) {
  const std::string wanted = name;
  if (wanted == "OpenUSBPort") return reinterpret_cast<void*>(&OpenUSBPort);
  if (wanted == "CloseUSBPort") return reinterpret_cast<void*>(&CloseUSBPort);
  if (wanted == "QueryStatus") return reinterpret_cast<void*>(&QueryStatus);
  if (wanted == "ReadPictureDataToBmp") return reinterpret_cast<void*>(&ReadPictureDataToBmp);
  if (wanted == "VelmoraGetLastError") return reinterpret_cast<void*>(&VelmoraGetLastError);
  return nullptr;
}
void ReleaseLinkedLibrary(void*) {}
const devicebinding::LibraryLoader kLinkedLoader = {LoadLinkedLibrary, FindLinkedExport,
                                                    ReleaseLinkedLibrary};

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

// Reads back what the tool wrote. The rewind is needed twice over: writing left the position at
// the end, and C requires a repositioning call between writing and reading one stream. The loop
// ends at the first read that gives no bytes, so an empty file yields an empty string.
std::string ReadAll(std::FILE* file) {
  std::string text;
  std::rewind(file);
  char block[4096];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) text.append(block, got);
  return text;
}

// What one run of the tool left behind: its exit status and the full text of its two streams.
struct ScanRun {
  int exitCode;
  std::string out;
  std::string err;
};

class ScanToolTest : public testing::Test {
 protected:
  // libraryMissing is a global that outlives a test, so it is put back here before each one; a
  // test that sets it need not clean up.
  void SetUp() override {
    ASSERT_TRUE(runtime_.Ready());
    ASSERT_TRUE(folder_.Ready());
    libraryMissing = false;
  }
  // Runs the tool to its end on the calling thread and returns what it printed. A test that must
  // act while the tool is running calls this from a second thread. The interrupted flag stays null
  // unless the caller passes one.
  ScanRun Scan(std::vector<std::string> arguments, const std::atomic<bool>* interrupted = nullptr) {
    arguments.insert(arguments.begin(), "velmora-scan");
    std::vector<const char*> argv;
    // These pointers reach into the strings of arguments, so the program name has to be inserted
    // before this loop; a later change to the vector could leave them dangling.
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const ScanToolContext context = {out, err, false, interrupted, &kLinkedLoader};
    ScanRun run{RunScanTool(static_cast<int>(argv.size()), argv.data(), context), "", ""};
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    std::fclose(out);
    std::fclose(err);
    return run;
  }
  // gtest's ASSERT macros return from the function they stand in, so this helper has to return
  // void.
  void StartUnit(UnitProcess& unit, const std::vector<std::string>& arguments) {
    ASSERT_TRUE(unit.Start(VELMORA_UNITSIM_PROGRAM, arguments));
  }

  // Members are destroyed in reverse order: the clock goes first, then the scratch folder, then
  // the runtime folder. Units are locals of the tests, so they are gone before any of these.
  PrivateRuntimeFolder runtime_;
  WorkInScratchFolder folder_;
  platform::testing::ScopedVirtualClock clock_;
};

TEST_F(ScanToolTest, EachFaultHasItsExitStatusAndNamesItsCause) {
  struct Case {
    std::vector<std::string> unit;  // empty: no unit runs
    std::vector<std::string> scan;
    int exitCode;
    std::vector<std::string> words;
  };
  // Each row gives the unit's options, the tool's options, the expected status and pieces of the
  // error text. The pieces are searched for one by one, so the wording around them may change
  // freely.
  const std::vector<Case> cases = {
      {{}, {"--threshold", "300"}, kExitUsage, {"the threshold must be 0 to 255", "usage:"}},
      {{}, {"--format", "gif"}, kExitUsage, {"bmp, png, tiff or jpeg"}},
      {{}, {}, kExitNoUnit, {"no unit answers", "plugged in"}},
      {{"--state", "32"}, {}, kExitNotIdle, {"state 32 (scanning)", "--wait"}},
      {{"--state", "240", "--flags", "0x82"},
       {},
       kExitNotIdle,
       {"state 240 (error)", "card jammed", "cover raised"}},
      {{"--fault", "never-ready"}, {}, kExitTimeout, {"ready bit", "request 8", "card"}},
      {{"--fault", "status-fails"}, {}, kExitTransfer, {"pipe 2", "check the cable"}},
      {{"--fault", "empty-reply"}, {}, kExitTransfer, {"delivered nothing"}},
      {{"--fault", "short-data"}, {}, kExitTransfer, {"stopped sending", "scan the card again"}},
      {{"--fault", "zero-height"}, {}, kExitTransfer, {"x 0 pixels"}},
      {{"--fault", "huge-size"}, {}, kExitTransfer, {"65535 x 32767"}},
      {{"--fault", "unplug-mid-picture"}, {}, kExitTransfer, {"pipe 3"}},
      {{}, {"-d", "5"}, kExitNoUnit, {"\\\\.\\Usbscan5", "-L"}},
  };
  for (const Case& c : cases) {
    // Labels a failure with the first and last unit option: the row with state 240 shows as
    // "--state 0x82".
    SCOPED_TRACE(c.unit.empty() ? std::string("no unit") : c.unit[0] + " " + c.unit.back());
    // Declared inside the loop so that one row's unit is destroyed before the next row starts its
    // own.
    UnitProcess unit;
    if (!c.unit.empty()) StartUnit(unit, c.unit);
    const ScanRun run = Scan(c.scan);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    for (const std::string& word : c.words)
      EXPECT_NE(run.err.find(word), std::string::npos) << word << " in " << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    // A failed scan must leave no picture file. All rows share one folder, so a file left by one
    // row would fail the rows after it too.
    EXPECT_TRUE(folder_.FileNames().empty());
  }
}

// A working unit runs throughout, so each failure comes from the folder, the held name or the
// loader and not from an absent unit.
TEST_F(ScanToolTest, KitAndFileFailures) {
  UnitProcess unit;
  StartUnit(unit, {});
  {
    velmora_test::ReadOnlyFolder readOnly(folder_);
    const ScanRun run = Scan({"-o", readOnly.File("card")});
    EXPECT_EQ(run.exitCode, kExitFile) << run.err;
    EXPECT_NE(run.err.find("cannot create"), std::string::npos) << run.err;
    // The first letter is left out so that both "Permission" and "permission" match.
    EXPECT_NE(run.err.find("ermission denied"), std::string::npos) << run.err;
  }
  {
    // Another program holds the unit's name.
    const platform::FileHandle held = platform::OpenDeviceFile("\\\\.\\Usbscan0");
    ASSERT_NE(held, platform::kInvalidFile);
    ScanRun run = Scan({});
    EXPECT_EQ(run.exitCode, kExitBusy) << run.err;
    EXPECT_NE(run.err.find("another program"), std::string::npos) << run.err;
    // Naming the device with -d must report the same busy status as the search without it.
    run = Scan({"-d", "0"});
    EXPECT_EQ(run.exitCode, kExitBusy) << run.err;
    platform::CloseDeviceFile(held);
  }
  libraryMissing = true;
  const ScanRun run = Scan({});
  EXPECT_EQ(run.exitCode, kExitKit) << run.err;
  EXPECT_NE(run.err.find("libVelmoraDll.so"), std::string::npos) << run.err;
}

TEST_F(ScanToolTest, APictureWithoutACardNamesTheStage) {
  picturefiles::Picture dark;
  dark.width = 600;
  dark.height = 400;
  dark.bitCount = 8;
  dark.stride = 600;
  // Every pixel is 20, below the threshold of 80 that the message names, so no edge exists to
  // find. The stride can equal the width because 600 is already a multiple of four, as BMP rows
  // require.
  dark.pixels.assign(600 * 400, 20);
  ASSERT_TRUE(picturefiles::WriteBmpFile(dark, folder_.File("dark.bmp")));
  UnitProcess unit;
  StartUnit(unit, {"--picture", folder_.File("dark.bmp")});
  const ScanRun run = Scan({"-o", "none"});
  EXPECT_EQ(run.exitCode, kExitNoCard) << run.err;
  EXPECT_NE(run.err.find("no card found at side edges"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("threshold 80"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--threshold"), std::string::npos) << run.err;
}

TEST_F(ScanToolTest, ListShowsEveryUnitAndDeviceChoosesOne) {
  UnitProcess first, second;
  StartUnit(first, {"--device", "0", "--state", "32"});
  StartUnit(second, {"--device", "7", "--sides", "1"});
  ScanRun run = Scan({"-L"});
  EXPECT_EQ(run.exitCode, kExitDone) << run.err;
  // The whole text is compared, so the order of the units and every word of both lines count.
  EXPECT_EQ(run.out,
            "device `0' is an MRK-4400 at \\\\.\\Usbscan0: scanning (state 32), no flags\n"
            "device `7' is an MRK-4400 at \\\\.\\Usbscan7: idle (state 0), no flags\n");
  // Unit 0 is not idle; -d 7 reads the other one (one side).
  run = Scan({"-d", "7", "-o", "seven"});
  EXPECT_EQ(run.exitCode, kExitDone) << run.err;
  EXPECT_EQ(run.out, "seven.bmp\n");
}

TEST_F(ScanToolTest, BatchReadsEachInsertedCardUntilTheCount) {
  UnitProcess unit;
  StartUnit(unit, {"--no-card"});
  ScanRun run;
  // The scan blocks until its third card, so it runs on its own thread while this one inserts the
  // cards. run may be read only after the join.
  std::thread scan([&] { run = Scan({"--batch=3", "-o", "b"}); });
  for (int card = 1; card <= 3; ++card) {
    // Each card goes in once the one before has been read.
    const std::string last = card == 1 ? "" : "b-" + std::to_string(card - 1) + "-1.bmp";
    // Waits for the second side of the card before: card 2 waits for b-1-1.bmp. The first card has
    // nothing to wait for and skips the loop. The limit is 2000 sleeps of 10 ms, about 20 seconds.
    for (int wait = 0; !last.empty() && wait < 2000 && !Exists(folder_.File(last)); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(unit.Command("insert sides 2 seed " + std::to_string(card)).rfind("ok", 0), 0u);
  }
  scan.join();
  EXPECT_EQ(run.exitCode, kExitDone) << run.err;
  EXPECT_EQ(run.out, "b-1-0.bmp\nb-1-1.bmp\nb-2-0.bmp\nb-2-1.bmp\nb-3-0.bmp\nb-3-1.bmp\n");
}

TEST_F(ScanToolTest, CtrlCEndsABatchAfterTheCardUnderWay) {
  UnitProcess unit;
  StartUnit(unit, {"--no-card", "--sides", "1"});
  // Written by this thread and read by the scan's thread, hence atomic; it must outlive the scan,
  // which holds its address.
  std::atomic<bool> interrupted{false};
  ScanRun run;
  std::thread scan([&] { run = Scan({"--batch", "-o", "c"}, &interrupted); });
  ASSERT_EQ(unit.Command("insert sides 1").rfind("ok", 0), 0u);
  for (int wait = 0; wait < 2000 && !Exists(folder_.File("c-1.bmp")); ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Set only once the card's file exists, so the card counts as read. This batch was given no
  // count, so the flag is what ends it and lets the join return.
  interrupted.store(true);
  scan.join();
  EXPECT_EQ(run.exitCode, kExitDone) << run.err;
  EXPECT_EQ(run.out, "c-1.bmp\n");
}

TEST_F(ScanToolTest, FormatPngKeepsThePixelsAndResolutionOfTheBmp) {
  if (!picturefiles::PngSupported()) GTEST_SKIP() << "no PNG in this build";
  UnitProcess unit;
  StartUnit(unit, {"--sides", "1"});
  // The unit keeps its card: both reads get the same pictures.
  ASSERT_EQ(Scan({"-o", "same"}).exitCode, kExitDone);
  const ScanRun run = Scan({"--format", "png", "-o", "other"});
  ASSERT_EQ(run.exitCode, kExitDone) << run.err;
  EXPECT_EQ(run.out, "other.png\n");
  // The expected list is in name order, not in the order the files were written.
  EXPECT_EQ(folder_.FileNames(), std::vector<std::string>({"other.png", "same.bmp"}));
  const picturefiles::ReadRules rules = {65535, std::int64_t{1} << 30, false};
  std::vector<std::uint8_t> bmpBytes, pngBytes;
  std::string error;
  ASSERT_TRUE(picturefiles::ReadWholeFile(folder_.File("same.bmp"), 1 << 26, bmpBytes, error));
  ASSERT_TRUE(picturefiles::ReadWholeFile(folder_.File("other.png"), 1 << 26, pngBytes, error));
  picturefiles::BmpPicture bmp;
  picturefiles::Picture png;
  ASSERT_TRUE(picturefiles::DecodeBmp(bmpBytes, rules, bmp, error)) << error;
  ASSERT_TRUE(picturefiles::DecodePng(pngBytes, rules, png, error)) << error;
  EXPECT_EQ(png.width, bmp.picture.width);
  EXPECT_EQ(png.height, bmp.picture.height);
  // The two files hold different encodings, so the comparison is made on decoded pixels, not on
  // bytes.
  EXPECT_EQ(png.pixels, bmp.picture.pixels);
  // 2834 pixels per metre times 0.0254 is about 72 dots per inch.
  EXPECT_EQ(png.pixelsPerMetreX, 2834);
}

// No unit is started here, and both texts are looked for on the output stream, not the error
// stream.
TEST_F(ScanToolTest, VersionAndHelpNeedNoUnit) {
  ScanRun run = Scan({"--version"});
  EXPECT_EQ(run.exitCode, kExitDone);
  EXPECT_EQ(run.out, std::string("velmora-scan ") + VELMORA_VERSION + "\n");
  run = Scan({"--help"});
  EXPECT_EQ(run.exitCode, kExitDone);
  EXPECT_NE(run.out.find("2 no unit"), std::string::npos) << run.out;
}

}  // namespace
