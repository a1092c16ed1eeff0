// scanimage from Debian's sane-utils against velmora-unitsim, through
// libsane's dll backend and the build's libsane-velmora.so.1: listing,
// options, a two-sided batch equal to velmora-scan's pictures, the unit's
// own pictures with deskew off, a second program finding the unit busy
// while the first waits for a card (which Ctrl-C then cancels), and an
// unplugged unit ending the scan with an I/O error instead of a hang.
// The protocol's pauses are real here (about 1.6 s a two-sided card).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <csignal>

#include "card_pictures.h"
#include "sane_clients.h"
#include "scratch_folder.h"

namespace {

using sane_test::ClientRun;
using sane_test::ReadPicture;
using sane_test::SamePicture;
using sane_test::SaneClients;

class ScanimageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(clients.Ready());
    ASSERT_TRUE(folder.Ready());
    ASSERT_FALSE(std::string(VELMORA_SCANIMAGE).empty())
        << "scanimage (sane-utils) is missing: bash scripts/setup.sh";
  }
  void StartUnit(const std::vector<std::string>& arguments) {
    ASSERT_TRUE(unit.Start(VELMORA_UNITSIM_PROGRAM, arguments));
  }
  std::string File(const std::string& name) const { return folder.File(name); }

  SaneClients clients{sane_test::Backend::kReal};
  velmora_test::WorkInScratchFolder folder;
  velmora_test::UnitProcess unit;
};

constexpr char kFirstSecondOfTheWait[] = "[velmora] waiting for a card: 1 of 20 s";

// Starts a batch on a unit that holds no card, with the backend's debug
// log on, and returns once the backend reports the first second of its
// wait for a card (it then holds the unit).
bool StartWaitingScan(velmora_test::ChildProcess* scan) {
  setenv("SANE_DEBUG_VELMORA", "1", 1);
  const bool started = SaneClients::StartClient(scan, VELMORA_SCANIMAGE,
                                                {"-d", "velmora:0", "--format=png", "--batch=card-%d.png"});
  unsetenv("SANE_DEBUG_VELMORA");
  for (int line = 0; started && line < 20; ++line) {
    if (scan->ReadErrorLine() == kFirstSecondOfTheWait) return true;
  }
  return false;
}

TEST_F(ScanimageTest, ListsEachUnitAndShowsTheOptionsWithTheSensors) {
  StartUnit({"--device", "0", "--state", "32", "--flags", "0x82"});
  velmora_test::UnitProcess second;
  ASSERT_TRUE(second.Start(VELMORA_UNITSIM_PROGRAM, {"--device", "A"}));

  const ClientRun list = SaneClients::Scanimage({"-L"});
  EXPECT_EQ(list.exitStatus, 0) << list.errors;
  EXPECT_EQ(list.output,
            "device `velmora:0' is a Velmora MRK-4400 card scanner\n"
            "device `velmora:A' is a Velmora MRK-4400 card scanner\n");

  const ClientRun options = SaneClients::Scanimage({"-d", "velmora:0", "-A"});
  EXPECT_EQ(options.exitStatus, 0) << options.errors;
  for (const char* line : {
           "    --mode Gray [Gray]\n",
           "    --resolution 333dpi [333] [read-only]\n",
           "    --source ADF Front|ADF Duplex [ADF Duplex] [read-only]\n",
           "    --deskew[=(yes|no)] [yes]\n",
           "    --method bicubic|bilinear|nearest [bilinear]\n",
           "    --threshold 0..255 (in steps of 1) [80]\n",
           "    --unit-state 0..255 (in steps of 1) [32] [hardware]\n",
           "    --cover-open[=(yes|no)] [yes] [hardware]\n",
           "    --jam[=(yes|no)] [yes] [hardware]\n",
           "    --head-raised[=(yes|no)] [no] [hardware]\n",
           "    --ribbon-out[=(yes|no)] [no] [hardware]\n",
       }) {
    EXPECT_NE(options.output.find(line), std::string::npos) << line << options.output;
  }
  const ClientRun raw = SaneClients::Scanimage({"-d", "velmora:0", "-A", "--deskew=no"});
  EXPECT_NE(raw.output.find("    --resolution 500dpi [500] [read-only]\n"), std::string::npos) << raw.output;
  EXPECT_NE(raw.output.find("    --threshold 0..255 (in steps of 1) [inactive]\n"), std::string::npos)
      << raw.output;
  EXPECT_TRUE(second.Stop());
  EXPECT_TRUE(unit.Stop());
}

// Each case: scanimage's options and velmora-scan's for the same card.
struct SameCardCase {
  std::vector<std::string> scanimage;
  std::vector<std::string> velmoraScan;
};

TEST_F(ScanimageTest, BatchOfATwoSidedCardGivesVelmoraScansPicturesByteForByte) {
  StartUnit({"--device", "0", "--sides", "2", "--seed", "3", "--angle", "-3.5"});
  const SameCardCase cases[] = {
      {{}, {}},
      {{"--threshold", "100"}, {"-t", "100"}},
  };
  for (const SameCardCase& c : cases) {
    folder.Clear();
    std::vector<std::string> arguments = {"-d", "velmora:0", "--format=png", "--batch=card-%d.png"};
    arguments.insert(arguments.end(), c.scanimage.begin(), c.scanimage.end());
    const ClientRun batch = SaneClients::Scanimage(arguments);
    EXPECT_EQ(batch.exitStatus, 0) << batch.errors;
    EXPECT_NE(batch.errors.find("Batch terminated, 2 pages scanned"), std::string::npos) << batch.errors;

    std::vector<std::string> scan = {"-o", "card"};
    scan.insert(scan.end(), c.velmoraScan.begin(), c.velmoraScan.end());
    const ClientRun reference = SaneClients::RunKitProgram(VELMORA_SCAN_PROGRAM, scan);
    ASSERT_EQ(reference.exitStatus, 0) << reference.errors;
    EXPECT_EQ(folder.FileNames(),
              (std::vector<std::string>{"card-0.bmp", "card-1.bmp", "card-1.png", "card-2.png"}))
        << "no snapshot file is left behind";
    for (int side = 0; side < 2; ++side) {
      SCOPED_TRACE(side);
      const picturefiles::Picture png = ReadPicture(File("card-" + std::to_string(side + 1) + ".png"));
      const picturefiles::Picture bmp = ReadPicture(File("card-" + std::to_string(side) + ".bmp"));
      EXPECT_TRUE(SamePicture(png, bmp))
          << png.width << "x" << png.height << " vs " << bmp.width << "x" << bmp.height;
    }
  }
  EXPECT_TRUE(unit.Stop());
}

TEST_F(ScanimageTest, DeskewOffGivesTheUnitsOwnPictures) {
  const picturefiles::Picture front = sane_test::PatternPicture(640, 480, 1);
  const picturefiles::Picture back = sane_test::PatternPicture(603, 401, 2);
  std::string error;
  ASSERT_TRUE(picturefiles::WritePngFile(front, File("front.png"), error)) << error;
  ASSERT_TRUE(picturefiles::WritePngFile(back, File("back.png"), error)) << error;
  StartUnit({"--device", "0", "--picture", File("front.png"), "--picture", File("back.png")});

  const ClientRun batch =
      SaneClients::Scanimage({"-d", "velmora:0", "--deskew=no", "--format=png", "--batch=side-%d.png"});
  EXPECT_EQ(batch.exitStatus, 0) << batch.errors;
  EXPECT_TRUE(SamePicture(ReadPicture(File("side-1.png")), front));
  EXPECT_TRUE(SamePicture(ReadPicture(File("side-2.png")), back));
  EXPECT_TRUE(unit.Stop());
}

// The first scanimage waits for a card that is not there, holding the
// unit: a second one finds it busy (scanimage -L still lists it). The
// wait shows in the debug log once a second, and Ctrl-C ends it at once.
TEST_F(ScanimageTest, ASecondScanimageFindsTheUnitBusyAndCtrlCEndsTheWait) {
  StartUnit({"--device", "0", "--no-card"});
  velmora_test::ChildProcess waiting;
  ASSERT_TRUE(StartWaitingScan(&waiting));

  const ClientRun second = SaneClients::Scanimage({"-d", "velmora:0", "--format=png", "-o", "other.png"});
  EXPECT_EQ(second.exitStatus, 1);
  EXPECT_NE(second.errors.find("open of device velmora:0 failed: Device busy"), std::string::npos)
      << second.errors;
  const ClientRun list = SaneClients::Scanimage({"-L"});
  EXPECT_NE(list.output.find("velmora:0"), std::string::npos) << list.output;

  EXPECT_EQ(waiting.ReadErrorLine(), "[velmora] waiting for a card: 2 of 20 s");
  const auto interrupted = std::chrono::steady_clock::now();
  waiting.Signal(SIGINT);
  std::string output, errors;
  EXPECT_EQ(waiting.Wait(&output, &errors), 2) << errors;  // SANE_STATUS_CANCELLED
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - interrupted).count();
  EXPECT_LT(seconds, 1.0) << "sane_cancel ends the wait within a pause slice";
  EXPECT_NE(errors.find("sane_start: Operation was canceled"), std::string::npos) << errors;
  EXPECT_TRUE(folder.FileNames().empty());
  EXPECT_TRUE(unit.Stop());
}

TEST_F(ScanimageTest, UnpluggingEndsTheScanWithAnIOErrorAndNoHang) {
  StartUnit({"--device", "0", "--fault", "unplug-mid-picture"});
  const ClientRun midPicture =
      SaneClients::Scanimage({"-d", "velmora:0", "--format=png", "--batch=card-%d.png"});
  EXPECT_EQ(midPicture.exitStatus, 9) << midPicture.errors;  // SANE_STATUS_IO_ERROR
  EXPECT_NE(midPicture.errors.find("sane_start: Error during device I/O"), std::string::npos)
      << midPicture.errors;
  EXPECT_LT(midPicture.seconds, 5.0);
  EXPECT_TRUE(folder.FileNames().empty());

  // Unplugged while the unit is polled for a card.
  EXPECT_EQ(unit.Command("replug").rfind("ok", 0), 0u);
  EXPECT_EQ(unit.Command("fault unplug-mid-picture off").rfind("ok", 0), 0u);
  EXPECT_EQ(unit.Command("eject").rfind("ok", 0), 0u);
  velmora_test::ChildProcess waiting;
  ASSERT_TRUE(StartWaitingScan(&waiting));
  const auto unplugged = std::chrono::steady_clock::now();
  EXPECT_EQ(unit.Command("unplug").rfind("ok", 0), 0u);
  std::string output, errors;
  EXPECT_EQ(waiting.Wait(&output, &errors), 9) << errors;
  EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - unplugged).count(), 2.0);
  EXPECT_NE(errors.find("sane_start: Error during device I/O"), std::string::npos) << errors;
  EXPECT_TRUE(unit.Stop());
}

}  // namespace
