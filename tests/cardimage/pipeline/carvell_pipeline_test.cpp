// CarvellEx's pipeline (RunCarvell): the result in the caller's buffer,
// the threshold that carries over, the failures that leave the caller's
// data alone, the snapshot file, and the analysis state after a call.
#include <stdio.h>
#include <string.h>
#include <time.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "analysis/analysis_state.h"
#include "image/wrap_pixel_buffer.h"
#include "image/write_bitmap_file.h"
#include "pipeline/carvell_failure.h"
#include "pipeline/carvell_pipeline.h"
#include "pipeline/process_card_picture.h"
#include "pipeline/snapshot_file.h"
#include "pipeline_fixture.h"
#include "platform/platform.h"
#include "platform/testing/scoped_backend.h"
#include "private_file.h"

namespace pipeline_test {
namespace {

using cardimage::analysisState;

class CarvellPipelineTest : public InEmptyFolderTest {};

// What ProcessCardPicture makes of a copy of the picture.
std::vector<uint8_t> ProcessCopy(const CallerPicture& picture, int mode, int* width, int* height) {
  std::vector<uint8_t> copy = picture.pixels;
  BitmapImage input{}, result{};
  EXPECT_TRUE(
      cardimage::WrapPixelBuffer(copy.data(), picture.width, picture.height, picture.bitCount, &input));
  const unsigned char black[3] = {0, 0, 0};
  std::vector<uint8_t> bytes;
  if (cardimage::ProcessCardPicture(input, result, mode, black)) {
    bytes.assign(result.pixels, result.pixels + result.imageSize);
    *width = result.width;
    *height = result.height;
  }
  free(input.rows);
  free(result.pixels);
  return bytes;
}

TEST_F(CarvellPipelineTest, SuccessPutsTheResultAtTheStartOfTheBuffer) {
  for (int bitCount : {24, 8, 1}) {
    CallerPicture picture = SmallScan(bitCount, 4.0);
    int expectedWidth = 0, expectedHeight = 0;
    std::vector<uint8_t> expected = ProcessCopy(picture, 2, &expectedWidth, &expectedHeight);
    ASSERT_FALSE(expected.empty()) << bitCount;

    std::vector<uint8_t> buffer = picture.pixels;
    int width = picture.width, height = picture.height;
    ASSERT_EQ(cardimage::RunCarvell(buffer.data(), &width, &height, bitCount, 2), 1) << bitCount;
    EXPECT_EQ(width, expectedWidth);
    EXPECT_EQ(height, expectedHeight);
    // The card is 500 x 320 and outside the orientation band: it comes out
    // 320 wide and 500 tall.
    EXPECT_NEAR(width, 320, 2);
    EXPECT_NEAR(height, 500, 2);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin()));
    // Bytes after the result keep what the caller had there.
    EXPECT_TRUE(
        std::equal(buffer.begin() + expected.size(), buffer.end(), picture.pixels.begin() + expected.size()));
  }
}

// A dim card (level 140) is found with threshold 120 but not with 160.
TEST_F(CarvellPipelineTest, ThresholdCarriesOverToCarvellEx) {
  synthscan::SyntheticScanRecipe recipe = synthscan::CenteredCardRecipe(640, 480, 8, 500, 320, 2.0, 5);
  recipe.cardLevel = 140;
  recipe.cardTexture = 6;
  recipe.withPrint = false;
  const CallerPicture dim = FromRecipe(recipe);
  auto run = [&](bool withThreshold, int threshold) {
    std::vector<uint8_t> buffer = dim.pixels;
    int width = dim.width, height = dim.height;
    if (withThreshold) {
      cardimage::StoreCarvellThreshold(threshold);
    }
    return cardimage::RunCarvell(buffer.data(), &width, &height, 8, 2);
  };
  EXPECT_EQ(run(true, 120), 1);
  EXPECT_EQ(analysisState.threshold, 120);
  EXPECT_EQ(run(false, 0), 1);  // CarvellEx keeps 120
  EXPECT_EQ(run(true, 0), 0);   // 0 means 160 ...
  EXPECT_EQ(analysisState.threshold, 160);
  EXPECT_EQ(run(false, 0), 0);  // ... which stays
  EXPECT_EQ(run(true, -7), 0);
  EXPECT_EQ(analysisState.threshold, 160);
  // As the library starts: threshold 0, so the first CarvellEx uses 160.
  analysisState.threshold = 0;
  EXPECT_EQ(run(false, 0), 0);
  EXPECT_EQ(analysisState.threshold, 160);
}

struct FailureCase {
  const char* what;
  int bitCount;  // of the picture
  int argument;  // bitCount passed
  int mode;
  bool blank;  // no card in the picture
  int height;  // rows passed (-1: the picture's)
  int code;    // CarvellGetLastError's
  const char* words;
};

// Each failure gives 0 and leaves buffer, width and height as they were.
TEST_F(CarvellPipelineTest, FailuresLeaveTheCallersDataAlone) {
  const FailureCase cases[] = {
      {"32-bit", 8, 32, 2, false, -1, CARVELL_ERROR_BIT_COUNT, "bitCount 32"},
      {"4-bit", 8, 4, 2, false, -1, CARVELL_ERROR_BIT_COUNT, "bitCount 4"},
      {"mode 5", 8, 8, 5, false, -1, CARVELL_ERROR_BAD_MODE, "mode 5"},
      {"mode 0", 24, 24, 0, false, -1, CARVELL_ERROR_BAD_MODE, "mode 0"},
      {"no card", 8, 8, 2, true, -1, CARVELL_ERROR_NO_SIDE_EDGES, "side edges"},
      {"height 0", 8, 8, 2, false, 0, CARVELL_ERROR_NO_SIDE_EDGES, "threshold 80"},
      {"no card 1-bit", 1, 1, 2, true, -1, CARVELL_ERROR_NO_SIDE_EDGES, "side edges"},
  };
  for (const FailureCase& c : cases) {
    CallerPicture picture = SmallScan(c.bitCount, -3.0);
    if (c.blank) std::fill(picture.pixels.begin(), picture.pixels.end(), 0);
    std::vector<uint8_t> buffer = picture.pixels;
    int width = picture.width, height = c.height >= 0 ? c.height : picture.height;
    const int heightBefore = height;
    cardimage::StoreCarvellThreshold(80);
    EXPECT_EQ(cardimage::RunCarvell(buffer.data(), &width, &height, c.argument, c.mode), 0) << c.what;
    char text[400];
    EXPECT_EQ(cardimage::ReadCarvellFailure(text, sizeof text), c.code) << c.what << ": " << text;
    EXPECT_NE(std::string(text).find(c.words), std::string::npos) << c.what << ": " << text;
    EXPECT_EQ(width, picture.width) << c.what;
    EXPECT_EQ(height, heightBefore) << c.what;
    EXPECT_TRUE(buffer == picture.pixels) << c.what;
  }
  EXPECT_TRUE(FolderFiles().empty());
}

// A bright shape on a dark 8-bit picture, for the stages' own failures.
struct Shape {
  const char* what;
  int width, height;
  int left, top, right, bottom;  // the bright rectangle, inclusive
  int code;
  const char* stage;
};

// Each analysis stage that can find no card has its code, and the text
// names the stage and the threshold in force; a success clears it.
TEST_F(CarvellPipelineTest, EachStageThatFindsNoCardSaysSo) {
  const Shape shapes[] = {
      {"nothing bright", 60, 60, 0, 0, -1, -1, CARVELL_ERROR_NO_SIDE_EDGES, "side edges"},
      {"two bright columns", 50, 50, 10, 5, 11, 40, CARVELL_ERROR_NO_TOP_BOTTOM_EDGES,
       "top and bottom edges"},
      {"a 6 x 6 square", 60, 60, 10, 10, 15, 15, CARVELL_ERROR_SIDE_SELECTION, "side selection"},
      {"a band from top to bottom", 200, 150, 50, 0, 150, 149, CARVELL_ERROR_GEOMETRY, "geometry"},
  };
  for (const Shape& shape : shapes) {
    const int stride = (shape.width + 3) & ~3;
    std::vector<uint8_t> pixels(static_cast<size_t>(stride) * shape.height, 20);
    for (int y = shape.top; y <= shape.bottom; ++y) {
      for (int x = shape.left; x <= shape.right; ++x) pixels[static_cast<size_t>(y) * stride + x] = 230;
    }
    int width = shape.width, height = shape.height;
    cardimage::StoreCarvellThreshold(0);
    EXPECT_EQ(cardimage::RunCarvell(pixels.data(), &width, &height, 8, 2), 0) << shape.what;
    char text[400];
    EXPECT_EQ(cardimage::ReadCarvellFailure(text, sizeof text), shape.code) << shape.what << ": " << text;
    EXPECT_NE(std::string(text).find(shape.stage), std::string::npos) << text;
    EXPECT_NE(std::string(text).find("(threshold 160)"), std::string::npos) << text;
  }
  CallerPicture card = SmallScan(8, 2.0);
  int width = card.width, height = card.height;
  ASSERT_EQ(cardimage::RunCarvell(card.pixels.data(), &width, &height, 8, 2), 1);
  char text[8] = "x";
  EXPECT_EQ(cardimage::ReadCarvellFailure(text, sizeof text), CARVELL_OK);
  EXPECT_STREQ(text, "");
}

TEST_F(CarvellPipelineTest, OneBitPicturesIgnoreTheMode) {
  CallerPicture picture = SmallScan(1, 6.0);
  for (int mode : {5, 0, -1}) {
    std::vector<uint8_t> buffer = picture.pixels;
    int width = picture.width, height = picture.height;
    EXPECT_EQ(cardimage::RunCarvell(buffer.data(), &width, &height, 1, mode), 1) << mode;
  }
}

// A 1-bit card that fills its frame, turned a quarter turn, gains row
// padding: 1100 x 170 in 1120 x 180 needs more bytes than the input has.
TEST_F(CarvellPipelineTest, ResultLargerThanTheInputFails) {
  CallerPicture picture = FromRecipe(synthscan::CenteredCardRecipe(1120, 180, 1, 1100, 170, 0.0, 9));
  std::vector<uint8_t> buffer = picture.pixels;
  int width = picture.width, height = picture.height;
  int resultWidth = 0, resultHeight = 0;
  std::vector<uint8_t> result = ProcessCopy(picture, 2, &resultWidth, &resultHeight);
  ASSERT_GT(result.size(), picture.pixels.size()) << "the pipeline must make a larger result";
  EXPECT_EQ(cardimage::RunCarvell(buffer.data(), &width, &height, 1, 2), 0);
  char text[400];
  EXPECT_EQ(cardimage::ReadCarvellFailure(text, sizeof text), CARVELL_ERROR_RESULT_TOO_LARGE) << text;
  EXPECT_NE(std::string(text).find("1120 x 180"), std::string::npos) << text;
  EXPECT_EQ(width, 1120);
  EXPECT_EQ(height, 180);
  EXPECT_TRUE(buffer == picture.pixels);
}

TEST_F(CarvellPipelineTest, NullArgumentsFail) {
  CallerPicture picture = SmallScan(8, 0.0);
  int width = picture.width, height = picture.height;
  EXPECT_EQ(cardimage::RunCarvell(nullptr, &width, &height, 8, 2), 0);
  EXPECT_EQ(cardimage::RunCarvell(picture.pixels.data(), nullptr, &height, 8, 2), 0);
  EXPECT_EQ(cardimage::RunCarvell(picture.pixels.data(), &width, nullptr, 8, 2), 0);
}

TEST_F(CarvellPipelineTest, AnalysisStateIsReleasedAfterEveryCall) {
  CallerPicture good = SmallScan(8, 2.0);
  CallerPicture blank = SmallScan(8, 2.0);
  std::fill(blank.pixels.begin(), blank.pixels.end(), 0);
  for (CallerPicture* picture : {&good, &blank}) {
    int width = picture->width, height = picture->height;
    cardimage::RunCarvell(picture->pixels.data(), &width, &height, 8, 1);
    EXPECT_EQ(analysisState.geometry.rowSpans, nullptr);
    EXPECT_EQ(analysisState.geometry.rowSpanCount, 0);
    EXPECT_EQ(analysisState.leftPoints.items, nullptr);
    EXPECT_EQ(analysisState.topSegments.items, nullptr);
    EXPECT_EQ(analysisState.leftTopSide.items, nullptr);
    EXPECT_EQ(analysisState.picture, nullptr);
  }
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// A user's files with the snapshot's possible names survive calls that
// succeed and calls that fail, untouched; the call's own snapshot is gone
// afterwards.
TEST_F(CarvellPipelineTest, SnapshotNeverTouchesFilesItDidNotCreate) {
  const time_t now = time(nullptr);
  std::vector<std::string> userFiles;
  for (time_t t = now - 1; t <= now + 5; ++t) {
    char name[cardimage::kSnapshotNameBytes];
    cardimage::MakeSnapshotName(t, name);
    userFiles.push_back(name);
    WriteFile(name, std::string("the user's own picture ") + name);
  }
  CallerPicture good = SmallScan(8, 1.0);
  for (int bitCount : {8, 32}) {  // a success and a failure
    std::vector<uint8_t> buffer = good.pixels;
    int width = good.width, height = good.height;
    cardimage::RunCarvell(buffer.data(), &width, &height, bitCount, 2);
  }
  for (const std::string& name : userFiles) EXPECT_EQ(ReadFile(name), "the user's own picture " + name);
  EXPECT_EQ(FolderFiles().size(), userFiles.size());
}

TEST_F(CarvellPipelineTest, SnapshotIsGoneAfterEachCall) {
  CallerPicture good = SmallScan(8, 1.0);
  for (int k = 0; k < 3; ++k) {  // several calls within one second
    std::vector<uint8_t> buffer = good.pixels;
    int width = good.width, height = good.height;
    EXPECT_EQ(cardimage::RunCarvell(buffer.data(), &width, &height, 8, 3), 1);
    EXPECT_TRUE(FolderFiles().empty());
  }
}

// The snapshot is a copy of an identity card: while the call runs, only
// the user may open it, whatever the umask (on POSIX the call runs with
// umask 0, which would leave a file of mode 0666 open to everyone). It is
// looked at from the platform's file deletion, which the call reaches
// with the snapshot complete, just before it is removed.
struct DeletionWatch {
  static DeletionWatch* current;
  platform::PlatformBackend backend = platform::SystemBackend();
  std::vector<std::string> names;
  std::vector<bool> ownerOnly;
  std::vector<std::uintmax_t> sizes;

  DeletionWatch() {
    current = this;
    backend.deleteFile = [](const char* path) {
      current->names.push_back(path);
      current->ownerOnly.push_back(velmora_test::IsOwnerOnlyFile(path));
      std::error_code error;
      current->sizes.push_back(std::filesystem::file_size(path, error));
      return platform::SystemBackend().deleteFile(path);
    };
  }
};
DeletionWatch* DeletionWatch::current = nullptr;

TEST_F(CarvellPipelineTest, SnapshotIsPrivateWhileTheCallRuns) {
  DeletionWatch watch;
  platform::testing::ScopedPlatformBackend installed(&watch.backend);
#ifndef _WIN32
  const mode_t mask = umask(0);
#endif
  CallerPicture good = SmallScan(8, 1.0);
  std::vector<uint8_t> buffer = good.pixels;
  int width = good.width, height = good.height;
  const time_t before = time(nullptr);
  EXPECT_EQ(cardimage::RunCarvell(buffer.data(), &width, &height, 8, 2), 1);
  const time_t after = time(nullptr);
#ifndef _WIN32
  umask(mask);
#endif
  ASSERT_EQ(watch.names.size(), 1u) << "the snapshot, removed once";
  bool snapshotName = false;
  for (time_t t = before; t <= after; ++t) {
    char name[cardimage::kSnapshotNameBytes];
    cardimage::MakeSnapshotName(t, name);
    snapshotName = snapshotName || watch.names[0] == name;
  }
  EXPECT_TRUE(snapshotName) << watch.names[0];
  EXPECT_TRUE(watch.ownerOnly[0]);
  EXPECT_EQ(watch.sizes[0], 1078u + good.pixels.size()) << "complete while the call ran";
  EXPECT_TRUE(FolderFiles().empty());
}

TEST_F(CarvellPipelineTest, SnapshotNameIsTheTimeInSeconds) {
  char name[cardimage::kSnapshotNameBytes];
  cardimage::MakeSnapshotName(1767225600, name);
  EXPECT_STREQ(name, "1767225600.bmp");
  cardimage::MakeSnapshotName(0, name);
  EXPECT_STREQ(name, "0.bmp");
}

// The snapshot is the same BMP file that WriteBitmapFile writes, and it is
// created only where no file of its name exists.
TEST_F(CarvellPipelineTest, SnapshotIsTheBitmapFileAndIsCreatedExclusively) {
  for (int bitCount : {24, 8, 1}) {
    CallerPicture picture = SmallScan(bitCount, 0.0);
    BitmapImage image{};
    ASSERT_TRUE(
        cardimage::WrapPixelBuffer(picture.pixels.data(), picture.width, picture.height, bitCount, &image));
    ASSERT_EQ(cardimage::WriteBitmapFile(image, "written.bmp"), 1);
    ASSERT_TRUE(cardimage::CreateSnapshotFile(image, "snapshot.bmp"));
    EXPECT_TRUE(ReadFile("snapshot.bmp") == ReadFile("written.bmp")) << bitCount;
    // Again on the same name: refused, the file as it was.
    WriteFile("snapshot.bmp", "mine");
    EXPECT_FALSE(cardimage::CreateSnapshotFile(image, "snapshot.bmp"));
    EXPECT_EQ(ReadFile("snapshot.bmp"), "mine");
    std::filesystem::remove("snapshot.bmp");
    std::filesystem::remove("written.bmp");
    free(image.rows);
  }
}

#ifndef _WIN32
// A link with the snapshot's name is not followed: its target stays as it
// was, and the link stays too.
TEST_F(CarvellPipelineTest, SnapshotDoesNotFollowALink) {
  CallerPicture picture = SmallScan(8, 0.0);
  BitmapImage image{};
  ASSERT_TRUE(cardimage::WrapPixelBuffer(picture.pixels.data(), picture.width, picture.height, 8, &image));
  WriteFile("target.txt", "precious");
  std::filesystem::create_symlink("target.txt", "snapshot.bmp");
  EXPECT_FALSE(cardimage::CreateSnapshotFile(image, "snapshot.bmp"));
  EXPECT_EQ(ReadFile("target.txt"), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink("snapshot.bmp"));
  // A dangling link is not followed either.
  std::filesystem::create_symlink("nowhere.bmp", "dangling.bmp");
  EXPECT_FALSE(cardimage::CreateSnapshotFile(image, "dangling.bmp"));
  EXPECT_FALSE(std::filesystem::exists("nowhere.bmp"));
  free(image.rows);
}
#endif

}  // namespace
}  // namespace pipeline_test
