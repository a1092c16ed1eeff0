// ScalioFileMode refuses every record that does not describe its own
// buffer, and every mode but 1, before it touches a pixel.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Scalio.h"
#include "scalio_test_picture.h"

namespace {

using scalio_test::TestPicture;

// One way to damage a valid pair of records. The function gets both, since some cases change the
// two together.
struct RecordCase {
  std::string name;
  std::function<void(BitmapImage* source, BitmapImage* destination)> spoil;
};

TEST(ScalioFileModeRecords, RefusesBadRecordsAndTouchesNothing) {
  // Every case starts from a valid 8-bit pair: a 9 x 6 source with stride 12 and imageSize 72, and
  // a 6 x 4 destination with stride 8 and imageSize 32.
  const std::vector<RecordCase> cases = {
      {"source pixels null", [](BitmapImage* s, BitmapImage*) { s->pixels = nullptr; }},
      {"destination pixels null", [](BitmapImage*, BitmapImage* d) { d->pixels = nullptr; }},
      {"source width 0", [](BitmapImage* s, BitmapImage*) { s->width = 0; }},
      {"destination height 0",
       [](BitmapImage*, BitmapImage* d) {
         // imageSize follows the height to 0, so it still equals stride x height and the zero
         // height itself has to be refused.
         d->height = 0;
         d->imageSize = 0;
       }},
      {"negative width", [](BitmapImage* s, BitmapImage*) { s->width = -9; }},
      {"negative height and size",
       [](BitmapImage* s, BitmapImage*) {
         // Again the product matches, -6 x 12 = -72, so comparing sizes alone would not catch the
         // negative height.
         s->height = -6;
         s->imageSize = -6 * s->stride;
       }},
      {"source stride below its width",
       [](BitmapImage* s, BitmapImage*) {
         // 8 x 6 = 48 agrees with imageSize, but a row of 9 pixels does not fit in 8 bytes.
         s->stride = 8;
         s->imageSize = 48;
       }},
      {"24-bit rows longer than the strides",
       [](BitmapImage* s, BitmapImage* d) { s->bitCount = d->bitCount = 24; }},
      {"imageSize above stride x height", [](BitmapImage* s, BitmapImage*) { s->imageSize += 4; }},
      {"imageSize below stride x height", [](BitmapImage*, BitmapImage* d) { d->imageSize -= 1; }},
      {"stride x height wraps 32 bits",
       [](BitmapImage* s, BitmapImage*) {
         // 0x40000001 x 4 is 0x100000004, whose low 32 bits are 4, the same as imageSize.
         s->height = 0x40000001;
         s->stride = 4;
         s->imageSize = 4;
       }},
      {"width x 3 beyond int",
       [](BitmapImage* s, BitmapImage* d) {
         // Three bytes for each of INT_MAX pixels make 6442450941, so a row length worked out in
         // int would overflow.
         s->bitCount = d->bitCount = 24;
         s->width = INT_MAX;
       }},
      {"depth 1", [](BitmapImage* s, BitmapImage* d) { s->bitCount = d->bitCount = 1; }},
      {"depth 32", [](BitmapImage* s, BitmapImage* d) { s->bitCount = d->bitCount = 32; }},
      {"depths differ",
       [](BitmapImage*, BitmapImage* d) {
         // The 18 bytes of a row fit the stride, and 24 x 4 = 96, so the destination record agrees
         // with itself. Its buffer still has only 32 bytes between the guards.
         d->bitCount = 24;
         d->stride = 24;
         d->imageSize = 96;
       }},
  };
  for (const RecordCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestPicture source(9, 6, 8);
    TestPicture destination(6, 4, 8);
    source.FillRandom(1);
    // Taken before the record is spoiled, and compared later through storage, not through the
    // record, whose pixels pointer may be null by then.
    const std::vector<unsigned char> before = destination.storage;
    c.spoil(&source.record, &destination.record);
    // The copies are made after spoiling, so the comparisons below show whether the call itself
    // changed a record.
    const BitmapImage sourceRecord = source.record;
    const BitmapImage destinationRecord = destination.record;
    EXPECT_EQ(ScalioFileMode(&source.record, &destination.record, 1), 0);
    EXPECT_EQ(destination.storage, before);
    EXPECT_EQ(0, std::memcmp(&sourceRecord, &source.record, sizeof(BitmapImage)));
    EXPECT_EQ(0, std::memcmp(&destinationRecord, &destination.record, sizeof(BitmapImage)));
  }
}

TEST(ScalioFileModeRecords, NullRecordsGiveZero) {
  TestPicture picture(3, 3, 8);
  EXPECT_EQ(ScalioFileMode(nullptr, &picture.record, 1), 0);
  EXPECT_EQ(ScalioFileMode(&picture.record, nullptr, 1), 0);
}

// 3 x 3 to 2 x 2 is a pair that mode 1 scales, so the mode is the only reason to refuse.
TEST(ScalioFileModeRecords, OnlyModeOneScales) {
  for (int mode : {0, 2, 3, -1}) {
    SCOPED_TRACE(mode);
    TestPicture source(3, 3, 8);
    TestPicture destination(2, 2, 8);
    source.FillRandom(2);
    const std::vector<unsigned char> before = destination.storage;
    EXPECT_EQ(ScalioFileMode(&source.record, &destination.record, mode), 0);
    EXPECT_EQ(destination.storage, before);
  }
}

TEST(ScalioFileModeRecords, ScalesWithinExactBuffersAndKeepsRecords) {
  for (int bitCount : {8, 24}) {
    SCOPED_TRACE(bitCount);
    // No row fills its stride at either depth: 1001 and 667 pixels take 1004 and 668 bytes at 8
    // bits, 3004 and 2004 at 24.
    TestPicture source(1001, 7, bitCount);
    TestPicture destination(667, 4, bitCount);
    source.FillRandom(3);
    const BitmapImage sourceRecord = source.record;
    const BitmapImage destinationRecord = destination.record;
    EXPECT_EQ(ScalioFileMode(&source.record, &destination.record, 1), 1);
    EXPECT_TRUE(source.GuardsIntact());
    EXPECT_TRUE(destination.GuardsIntact());
    EXPECT_EQ(0, std::memcmp(&sourceRecord, &source.record, sizeof(BitmapImage)));
    EXPECT_EQ(0, std::memcmp(&destinationRecord, &destination.record, sizeof(BitmapImage)));
  }
}

TEST(ScalioFileModeRecords, RowPaddingOfTheDestinationIsLeftAlone) {
  TestPicture source(9, 3, 8);
  TestPicture destination(6, 2, 8);  // stride 8: two padding bytes a row
  source.FillRandom(4);
  ASSERT_EQ(ScalioFileMode(&source.record, &destination.record, 1), 1);
  for (int y = 0; y < 2; ++y) {
    // Pixel does no range check, so x = 6 and 7 reach the padding. GuardsIntact would miss a write
    // here, because padding lies inside imageSize.
    EXPECT_EQ(*destination.Pixel(6, y), scalio_test::kGuardValue);
    EXPECT_EQ(*destination.Pixel(7, y), scalio_test::kGuardValue);
  }
}

}  // namespace
