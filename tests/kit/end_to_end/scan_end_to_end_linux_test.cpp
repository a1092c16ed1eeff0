// End to end on Linux: the device library reads cards from velmora-unitsim
// running as a separate process, through the still-image stand-in, with
// the real Scalio and Carvell loaded by name. The protocol's pauses go to
// a virtual clock (the rest of the platform is the system's), so the test
// never waits for them. Each written file is checked as a BMP file and
// against Carvell run on the two-thirds picture of what the unit holds.
// velmora-scan has tests of its own (tests/tools/velmora-scan).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Carvell.h"
#include "Scalio.h"
#include "VelmoraDll.h"
#include "cards/card_sources.h"
#include "file_bytes.h"
#include "platform/platform.h"
#include "platform/testing/virtual_clock.h"
#include "scratch_folder.h"
#include "state/device_state.h"
#include "synthetic_scan.h"
#include "unit_process_linux.h"

namespace {

using namespace velmora_test;

struct GreyResult {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rows;  // row 0 (the top) first, stride (width + 3) & ~3
};

// The real image libraries, loaded by name as the device library loads them.
class ImageLibraries {
 public:
  ImageLibraries() {
    scalio_ = platform::LoadLibraryByName("Scalio.dll");
    carvell_ = platform::LoadLibraryByName("Carvell.dll");
    scale_ = reinterpret_cast<ScalioFileModeFunction>(platform::FindLibrarySymbol(scalio_, "ScalioFileMode"));
    crop_ = reinterpret_cast<CarvellFunction>(platform::FindLibrarySymbol(carvell_, "Carvell"));
  }
  ~ImageLibraries() {
    if (scalio_) platform::FreeLibraryHandle(scalio_);
    if (carvell_) platform::FreeLibraryHandle(carvell_);
  }
  bool Loaded() const { return scale_ != nullptr && crop_ != nullptr; }

  // What the device library should store for a picture the unit holds:
  // two thirds of it, turned and cropped by Carvell (bilinear).
  bool Expected(const unitsim::GreyPicture& picture, int threshold, GreyResult* result) const {
    const int stride = (picture.width + 3) & ~3;
    std::vector<std::uint8_t> source(std::size_t(stride) * picture.height);
    for (int y = 0; y < picture.height; ++y) {
      std::copy_n(picture.pixels.begin() + std::size_t(y) * picture.width, picture.width,
                  source.begin() + std::size_t(y) * stride);
    }
    BitmapImage from{picture.width, picture.height, 8, stride * picture.height, stride,
                     nullptr,       source.data()};
    BitmapImage to{};
    to.width = picture.width * 2 / 3;
    to.height = picture.height * 2 / 3;
    to.bitCount = 8;
    to.stride = (to.width + 3) & ~3;
    to.imageSize = to.stride * to.height;
    std::vector<std::uint8_t> scaled(to.imageSize + 16);
    to.pixels = scaled.data();
    if (scale_(&from, &to, 1) != 1) return false;
    if (crop_(to.pixels, &to.width, &to.height, 8, 2, threshold) == 0) return false;
    result->width = static_cast<std::uint32_t>(to.width);
    result->height = static_cast<std::uint32_t>(to.height);
    const std::size_t resultStride = (result->width + 3) & ~3u;
    result->rows.assign(scaled.begin(), scaled.begin() + resultStride * result->height);
    return true;
  }

 private:
  platform::LibraryHandle scalio_ = nullptr;
  platform::LibraryHandle carvell_ = nullptr;
  ScalioFileModeFunction scale_ = nullptr;
  CarvellFunction crop_ = nullptr;
};

// Checks the file is a complete 8-bit grey BMP and returns its picture
// with row 0 the top row.
::testing::AssertionResult ReadGreyBmp(const std::string& path, GreyResult* picture) {
  const std::vector<unsigned char> file = ReadFileBytes(path);
  if (file.size() < 1078) return ::testing::AssertionFailure() << path << ": " << file.size() << " bytes";
  picture->width = U32At(file, 18);
  picture->height = U32At(file, 22);
  const std::size_t stride = (picture->width + 3) & ~3u;
  const std::size_t imageSize = stride * picture->height;
  if (file[0] != 'B' || file[1] != 'M' || U32At(file, 2) != file.size() || U32At(file, 10) != 1078 ||
      U32At(file, 14) != 40 || U16At(file, 26) != 1 || U16At(file, 28) != 8 || U32At(file, 30) != 0 ||
      U32At(file, 34) != imageSize || file.size() != 1078 + imageSize) {
    return ::testing::AssertionFailure() << path << " is no complete 8-bit BMP file of its size";
  }
  for (std::uint32_t i = 0; i < 256; ++i) {
    if (U32At(file, 54 + 4 * i) != (i | i << 8 | i << 16)) {
      return ::testing::AssertionFailure() << path << ": colour " << i << " is not grey";
    }
  }
  picture->rows.resize(imageSize);
  for (std::uint32_t y = 0; y < picture->height; ++y) {
    const std::size_t fileRow = picture->height - 1 - y;  // stored bottom-up
    std::copy_n(file.begin() + 1078 + fileRow * stride, stride, picture->rows.begin() + y * stride);
  }
  return ::testing::AssertionSuccess();
}

double MeanOfRow(const GreyResult& p, std::uint32_t y) {
  const std::size_t stride = (p.width + 3) & ~3u;
  double sum = 0;
  for (std::uint32_t x = 0; x < p.width; ++x) sum += p.rows[y * stride + x];
  return sum / p.width;
}

double MeanOfColumn(const GreyResult& p, std::uint32_t x) {
  const std::size_t stride = (p.width + 3) & ~3u;
  double sum = 0;
  for (std::uint32_t y = 0; y < p.height; ++y) sum += p.rows[y * stride + x];
  return sum / p.height;
}

class ScanEndToEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.Ready());
    ASSERT_TRUE(libraries_.Loaded()) << "libScalio.so and libCarvell.so beside the test program";
  }
  void TearDown() override {
    EXPECT_EQ(CloseUSBPort(), 1);
    EXPECT_EQ(device::deviceState.pictureBlocksHeld, 0);
  }

  void StartUnit(const std::vector<std::string>& arguments) {
    ASSERT_TRUE(unit_.Start(VELMORA_UNITSIM_PROGRAM, arguments));
    ASSERT_EQ(OpenUSBPort(), 1);
  }
  int Read(const std::string& name, int* pictureMode, int threshold = 80) {
    return ReadPictureDataToBmp(folder_.File(name).c_str(), pictureMode, threshold);
  }

  // Each written file is the picture Carvell makes of two thirds of the
  // side the unit holds, card-sized, cropped to the bright card.
  void ExpectStoredSide(const std::string& name, const unitsim::GreyPicture& side, double cardWidth,
                        double cardHeight) {
    SCOPED_TRACE(name);
    GreyResult stored;
    ASSERT_TRUE(ReadGreyBmp(folder_.File(name), &stored));
    GreyResult expected;
    ASSERT_TRUE(libraries_.Expected(side, 80, &expected));
    EXPECT_EQ(stored.width, expected.width);
    EXPECT_EQ(stored.height, expected.height);
    EXPECT_TRUE(stored.rows == expected.rows) << "the pixels Carvell gives for the two-thirds picture";
    EXPECT_NEAR(stored.width, cardWidth * 2 / 3, cardWidth * 2 / 3 * 0.01);
    EXPECT_NEAR(stored.height, cardHeight * 2 / 3, cardHeight * 2 / 3 * 0.01);
    // Cropped to the card: its edges are card, not the dark background.
    for (double mean : {MeanOfRow(stored, 2), MeanOfRow(stored, stored.height - 3), MeanOfColumn(stored, 2),
                        MeanOfColumn(stored, stored.width - 3)}) {
      EXPECT_GT(mean, 150.0);
    }
  }

  PrivateRuntimeFolder runtime_;
  platform::testing::ScopedVirtualClock clock_;
  ImageLibraries libraries_;
  ScratchFolder folder_;
  UnitProcess unit_;
};

constexpr double kCardWidth = 1650.0;  // the simulated unit's synthetic card in its 1800 x 1200 scan
constexpr double kCardHeight = 1650.0 * 53.98 / 85.60;

TEST_F(ScanEndToEndTest, TwoSidesOfTheDefaultCard) {
  StartUnit({});
  int pictureMode = 0;
  ASSERT_EQ(Read("card.bmp", &pictureMode), 1);
  EXPECT_EQ(pictureMode, 2);
  EXPECT_EQ(folder_.FileNames(), std::vector<std::string>({"card-0.bmp", "card-1.bmp"}));
  const unitsim::HeldCard card = unitsim::MakeSyntheticCard(unitsim::SyntheticCardRecipe{});
  ExpectStoredSide("card-0.bmp", card.sides[0], kCardWidth, kCardHeight);
  ExpectStoredSide("card-1.bmp", card.sides[1], kCardWidth, kCardHeight);
  EXPECT_EQ(clock_.Clock().TotalPausedMilliseconds(), 1600u);
}

TEST_F(ScanEndToEndTest, OneSide) {
  StartUnit({"--sides", "1", "--seed", "7", "--angle", "-4"});
  int pictureMode = 0;
  ASSERT_EQ(Read("front", &pictureMode), 1);
  EXPECT_EQ(pictureMode, 1);
  EXPECT_EQ(folder_.FileNames(), std::vector<std::string>({"front.bmp"}));
  unitsim::SyntheticCardRecipe recipe;
  recipe.sides = 1;
  recipe.seed = 7;
  recipe.angleDegrees = -4;
  ExpectStoredSide("front.bmp", unitsim::MakeSyntheticCard(recipe).sides[0], kCardWidth, kCardHeight);
}

TEST_F(ScanEndToEndTest, SideCodesOfTheUnit) {
  StartUnit({});
  struct Case {
    int sideCode;
    int pictureMode;
  };
  for (const Case& c : {Case{3, 2}, Case{0, 3}, Case{9, 3}}) {
    SCOPED_TRACE(c.sideCode);
    folder_.Clear();
    ASSERT_EQ(unit_.Command("side-code " + std::to_string(c.sideCode)).rfind("ok", 0), 0u);
    int pictureMode = 0;
    EXPECT_EQ(Read("7.bmp", &pictureMode), 1);
    EXPECT_EQ(pictureMode, c.pictureMode);
    EXPECT_EQ(folder_.FileNames(), std::vector<std::string>({"7-0.bmp", "7-1.bmp"}));
  }
}

TEST_F(ScanEndToEndTest, ASideFromAPictureFile) {
  // A smaller scan with a smaller card, as a PNG file: it comes out turned
  // a quarter (its size lies outside Carvell's landscape band).
  synthscan::SyntheticScan scan =
      synthscan::MakeSyntheticScan(synthscan::CenteredCardRecipe(1300, 900, 8, 1100, 700, 3.0, 5));
  ScratchFolder pictures;
  const std::string png = pictures.File("side.png");
  const std::string convert = "convert -depth 8 -size 1300x900 gray:- '" + png + "'";
  std::vector<std::uint8_t> gapless;
  for (int y = 0; y < scan.height; ++y) {
    gapless.insert(gapless.end(), scan.pixels.begin() + std::size_t(y) * scan.stride,
                   scan.pixels.begin() + std::size_t(y) * scan.stride + scan.width);
  }
  FILE* pipe = popen(convert.c_str(), "w");
  ASSERT_NE(pipe, nullptr);
  fwrite(gapless.data(), 1, gapless.size(), pipe);
  ASSERT_EQ(pclose(pipe), 0) << "ImageMagick's convert writes the PNG file";

  StartUnit({"--picture", png});
  int pictureMode = 0;
  ASSERT_EQ(Read("file.bmp", &pictureMode), 1);
  EXPECT_EQ(pictureMode, 1);
  unitsim::GreyPicture side;
  std::string error;
  ASSERT_TRUE(unitsim::LoadPictureFile(png, &side, &error)) << error;
  ASSERT_EQ(side.pixels, gapless);
  ExpectStoredSide("file.bmp", side, 700, 1100);
}

TEST_F(ScanEndToEndTest, AnInsertedCardIsReadOnceTheUnitIsIdle) {
  StartUnit({"--no-card"});
  ASSERT_EQ(unit_.Command("insert sides 1").rfind("ok inserting", 0), 0u);
  DeviceStatus status{};
  ASSERT_EQ(QueryStatus(&status), 1);
  EXPECT_EQ(status.state, 128);
  int pictureMode = -1;
  EXPECT_EQ(Read("early.bmp", &pictureMode), 0) << "not idle";
  EXPECT_EQ(pictureMode, -1);
  std::vector<int> states;
  do {
    ASSERT_EQ(QueryStatus(&status), 1);
    states.push_back(status.state);
  } while (status.state != 0 && states.size() < 10);
  EXPECT_EQ(states, std::vector<int>({32, 32, 0}));
  EXPECT_EQ(Read("late.bmp", &pictureMode), 1);
  EXPECT_EQ(folder_.FileNames(), std::vector<std::string>({"late.bmp"}));
}

// Each fault of the unit gives 0, leaves no file and says why; a unit that
// sends half a picture is one of them: half a card is never stored.
TEST_F(ScanEndToEndTest, EveryFaultGivesZeroLeavesNoFileAndSaysWhy) {
  StartUnit({});
  struct Case {
    const char* fault;
    int code;
    const char* words;
  };
  for (const Case& c : {Case{"never-ready", VELMORA_ERROR_NOT_READY, "ready bit"},
                        Case{"status-fails", VELMORA_ERROR_TRANSFER, "pipe 2"},
                        Case{"empty-reply", VELMORA_ERROR_TRANSFER, "delivered nothing"},
                        Case{"short-data", VELMORA_ERROR_SHORT_DATA, "stopped sending"},
                        Case{"zero-width", VELMORA_ERROR_REPLY_SIZE, " x "},
                        Case{"zero-height", VELMORA_ERROR_REPLY_SIZE, " x 0"},
                        Case{"huge-size", VELMORA_ERROR_REPLY_SIZE, "65535 x 32767 pixels, more than"},
                        Case{"unplug-mid-picture", VELMORA_ERROR_TRANSFER, "pipe 3"}}) {
    SCOPED_TRACE(c.fault);
    folder_.Clear();
    ASSERT_EQ(unit_.Command(std::string("fault ") + c.fault + " on").rfind("ok", 0), 0u);
    int pictureMode = 0;
    EXPECT_EQ(Read("f.bmp", &pictureMode), 0);
    char text[512] = "";
    EXPECT_EQ(VelmoraGetLastError(text, sizeof text), c.code) << text;
    EXPECT_NE(std::string(text).find(c.words), std::string::npos) << text;
    EXPECT_TRUE(folder_.FileNames().empty());
    EXPECT_EQ(device::deviceState.pictureBlocksHeld, 0);
    ASSERT_EQ(unit_.Command(std::string("fault ") + c.fault + " off").rfind("ok", 0), 0u);
    if (std::string(c.fault) == "unplug-mid-picture") {
      EXPECT_EQ(unit_.Command("replug").rfind("ok", 0), 0u);
      ASSERT_EQ(CloseUSBPort(), 1);
      ASSERT_EQ(OpenUSBPort(), 1);
    }
    // The unit still serves a good read afterwards, and the record is clear.
    EXPECT_EQ(Read("good.bmp", &pictureMode), 1);
    EXPECT_EQ(VelmoraGetLastError(text, sizeof text), VELMORA_OK);
  }
}

}  // namespace
