// PreparePicture with recording stand-ins for the image libraries: the
// records it builds, what it hands on, the copy back, and every failure
// leaving the receive buffer, the size and the heap as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fake_image_libraries.h"
#include "picture/prepare_picture.h"
#include "state/device_state.h"

namespace {

using acquisition_test::FakeCardByte;
using acquisition_test::fakeLibraries;

constexpr std::size_t kReserveBytes = 3 * 1024 * 1024;

// A receive buffer as the acquisition makes it: gapless rows, each byte
// (x + y) mod 251, then the reserve.
struct ReceivedPicture {
  int width;
  int height;
  std::vector<unsigned char> buffer;

  ReceivedPicture(int w, int h) : width(w), height(h) {
    buffer.assign(std::size_t(((w + 3) & ~3)) * h + kReserveBytes, 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) buffer[std::size_t(y) * w + x] = static_cast<unsigned char>((x + y) % 251);
    }
  }

  bool Prepare(int threshold = 80) {
    return device::PreparePicture(buffer.data(), buffer.size(), &width, &height, threshold,
                                  acquisition_test::FakeImageLibraryCalls());
  }
};

class PreparePictureTest : public testing::Test {
 protected:
  void SetUp() override { fakeLibraries = acquisition_test::FakeImageLibraries{}; }
  void TearDown() override { EXPECT_EQ(device::deviceState.pictureBlocksHeld, 0); }
};

TEST_F(PreparePictureTest, ScalesToTwoThirdsAndCropsBilinearly) {
  ReceivedPicture picture(640, 480);
  ASSERT_TRUE(picture.Prepare(80));
  ASSERT_EQ(fakeLibraries.scalioCalls, 1);
  EXPECT_EQ(fakeLibraries.scalioMode, 1);
  const BitmapImage& s = fakeLibraries.scalioSource;
  EXPECT_EQ(std::vector<int>({s.width, s.height, s.bitCount, s.stride, s.imageSize}),
            std::vector<int>({640, 480, 8, 640, 307200}));
  EXPECT_EQ(s.rows, nullptr);
  const BitmapImage& d = fakeLibraries.scalioDestination;
  EXPECT_EQ(std::vector<int>({d.width, d.height, d.bitCount, d.stride, d.imageSize}),
            std::vector<int>({426, 320, 8, 428, 136960}));
  EXPECT_EQ(d.rows, nullptr);

  ASSERT_EQ(fakeLibraries.carvellCalls, 1);
  EXPECT_EQ(fakeLibraries.carvellPixels, d.pixels);
  EXPECT_EQ(fakeLibraries.carvellWidth, 426);
  EXPECT_EQ(fakeLibraries.carvellHeight, 320);
  EXPECT_EQ(fakeLibraries.carvellBitCount, 8);
  EXPECT_EQ(fakeLibraries.carvellMode, 2);
  EXPECT_EQ(fakeLibraries.carvellThreshold, 80);
  // Carvell left the scaled picture as it was: it comes back whole.
  EXPECT_EQ(picture.width, 426);
  EXPECT_EQ(picture.height, 320);
  EXPECT_EQ(picture.buffer[0], 0);
  EXPECT_EQ(picture.buffer[319 * 428], 319 % 256);
}

TEST_F(PreparePictureTest, HandsTheMethodAskedForToCarvell) {
  const std::pair<device::CropMethod, int> methods[] = {{device::CropMethod::kBicubic, 1},
                                                        {device::CropMethod::kBilinear, 2},
                                                        {device::CropMethod::kNearest, 3}};
  for (const auto& method : methods) {
    fakeLibraries = acquisition_test::FakeImageLibraries{};
    ReceivedPicture picture(640, 480);
    ASSERT_TRUE(device::PreparePictureWithMethod(picture.buffer.data(), picture.buffer.size(), &picture.width,
                                                 &picture.height, 55, method.first,
                                                 acquisition_test::FakeImageLibraryCalls()));
    EXPECT_EQ(fakeLibraries.carvellMode, method.second);
    EXPECT_EQ(fakeLibraries.carvellThreshold, 55);
  }
}

TEST_F(PreparePictureTest, RepacksRowsToAFourByteStrideWithZeroPadding) {
  ReceivedPicture picture(1001, 3);
  const std::vector<unsigned char> received(picture.buffer.begin(), picture.buffer.begin() + 3003);
  ASSERT_TRUE(picture.Prepare());
  const std::vector<unsigned char>& source = fakeLibraries.scalioSourceBytes;
  ASSERT_EQ(source.size(), 3012u);
  EXPECT_EQ(fakeLibraries.scalioSource.stride, 1004);
  for (int y = 0; y < 3; ++y) {
    SCOPED_TRACE(y);
    EXPECT_TRUE(std::equal(received.begin() + y * 1001, received.begin() + (y + 1) * 1001,
                           source.begin() + y * 1004));
    EXPECT_EQ(std::vector<unsigned char>(source.begin() + y * 1004 + 1001, source.begin() + (y + 1) * 1004),
              std::vector<unsigned char>(3, 0));
  }
}

TEST_F(PreparePictureTest, CopiesTheCardBackWithItsOwnStride) {
  ReceivedPicture picture(700, 500);  // two thirds: 466 x 333
  fakeLibraries.carvellResultWidth = 427;
  fakeLibraries.carvellResultHeight = 300;
  ASSERT_TRUE(picture.Prepare());
  EXPECT_EQ(picture.width, 427);
  EXPECT_EQ(picture.height, 300);
  for (int y : {0, 1, 299}) {
    for (int x : {0, 426, 427}) {
      EXPECT_EQ(picture.buffer[std::size_t(y) * 428 + x], FakeCardByte(x, y)) << x << "," << y;
    }
  }
}

TEST_F(PreparePictureTest, FailuresLeaveTheReceivedPictureAlone) {
  struct Case {
    std::string name;
    int width, height;
    int scalioResult, carvellResult, resultWidth, resultHeight;
    int carvellCalls;  // 0 when the failure comes before Carvell
  };
  const std::vector<Case> cases = {
      {"scaler fails", 640, 480, 0, 1, 0, 0, 0},
      {"Carvell fails", 640, 480, 1, 0, 0, 0, 1},
      {"result larger than Carvell's buffer", 640, 480, 1, 1, 700, 400, 1},
      {"result of width 0", 640, 480, 1, 1, 0, 30, 1},
      {"result of negative height", 640, 480, 1, 1, 30, -2, 1},
      {"two thirds of width 1 is 0", 1, 480, 1, 1, 0, 0, 0},
      {"two thirds of height 1 is 0", 640, 1, 1, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakeLibraries = acquisition_test::FakeImageLibraries{};
    fakeLibraries.scalioResult = c.scalioResult;
    fakeLibraries.carvellResult = c.carvellResult;
    fakeLibraries.carvellResultWidth = c.resultWidth;
    fakeLibraries.carvellResultHeight = c.resultHeight;
    ReceivedPicture picture(c.width, c.height);
    const std::vector<unsigned char> before = picture.buffer;
    EXPECT_FALSE(picture.Prepare());
    EXPECT_EQ(picture.width, c.width);
    EXPECT_EQ(picture.height, c.height);
    EXPECT_TRUE(picture.buffer == before);
    EXPECT_EQ(fakeLibraries.carvellCalls, c.carvellCalls);
    EXPECT_EQ(device::deviceState.pictureBlocksHeld, 0);
  }
}

TEST_F(PreparePictureTest, RefusesARowCountBeyondTheReceiveBuffer) {
  std::vector<unsigned char> buffer(100);
  int width = 10;
  int height = 11;
  EXPECT_FALSE(device::PreparePicture(buffer.data(), buffer.size(), &width, &height, 80,
                                      acquisition_test::FakeImageLibraryCalls()));
  EXPECT_EQ(fakeLibraries.scalioCalls, 0);
}

}  // namespace
