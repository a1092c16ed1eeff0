// Fuzz target: Carvell and CarvellEx on arbitrary pictures.
//
// Two kinds of input, chosen by the first byte:
//   card-shaped  a quick synthetic scan (common/quick_scan.h) whose size
//                (up to 320 x 256), depth, card size, turn, centre,
//                levels, noise and print come from the input, then a few
//                stripes of input bytes scribbled over it: pictures that
//                get through the analysis, so the deep stages (side
//                selection, line fits, geometry, rotate and crop) see
//                turned, damaged and odd cards;
//   raw          width, height (small, or any 32-bit value), depth (also
//                unsupported ones), and pixels straight from the input.
// Then the call: Carvell or CarvellEx, the method (also unsupported ones),
// the threshold (also below 0 and above 255), and which form of the
// rotate-and-crop methods runs (the plain one in one run of eight, SSE2,
// AVX2 or AVX-512, each where it was built and the machine has it), so
// that all are fuzzed.
//
// The picture lies in a heap block of exactly the size the device library
// hands over (stride x height + 16 bytes), so any access past it is caught
// by AddressSanitizer. After the call the target checks what the callers
// rely on: the result is 0 or 1; after 0 the buffer, width and height are
// untouched; after 1 the result fits the input's bytes and every byte past
// the result is untouched; and no snapshot file is left behind.
//
// The share of card-shaped runs that reach the rotate-and-crop stage is
// counted by wrapping RotateCropPicture at link time (-Wl,--wrap) and
// printed at exit as a "fuzz-note:" line.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <vector>

#include "BitmapImage.h"
#include "Carvell.h"
#include "common/fuzz_input.h"
#include "common/quick_scan.h"
#include "pipeline/carvell_pipeline.h"
#include "pipeline/snapshot_file.h"
#include "rotatecrop/method_variants.h"
#include "rotatecrop/rotate_crop.h"
#include "synthetic_scan.h"

// The real stage and its counting wrapper (see the link options of this
// target): every call of RotateCropPicture from the pipeline comes here.
extern "C" int __real__ZN9cardimage17RotateCropPictureERK11BitmapImageRS0_diPKhNS_17ResultDestinationE(
    const BitmapImage& source, BitmapImage& result, double angle, int mode, const unsigned char* fill,
    cardimage::ResultDestination destination);

namespace {

constexpr int64_t kDeviceSlackBytes = 16;           // the device library's buffers hold imageSize + 16
constexpr int64_t kMaxRawBytes = int64_t{1} << 21;  // larger raw pictures are skipped
// The row table has an entry a row whatever the width: 0 x 300 million
// pictures (no pixels) would take gigabytes of table. Skipped as well.
constexpr int kMaxRawRows = 1 << 20;

struct RunCounts {
  long runs = 0;
  long reached = 0;    // RotateCropPicture was called
  long succeeded = 0;  // Carvell returned 1
};

RunCounts cardCounts;
RunCounts rawCounts;
bool reachedThisRun = false;

void PrintCounts() {
  auto share = [](long part, long whole) { return whole > 0 ? 100.0 * part / whole : 0.0; };
  fprintf(stderr,
          "fuzz-note: card-shaped %ld runs, %.1f%% reached rotate-and-crop, %.1f%% gave a result; "
          "raw %ld runs, %.1f%% reached\n",
          cardCounts.runs, share(cardCounts.reached, cardCounts.runs),
          share(cardCounts.succeeded, cardCounts.runs), rawCounts.runs,
          share(rawCounts.reached, rawCounts.runs));
}

// BMP row bytes for the depth; the 8-bit rule for depths Carvell refuses,
// which is what a caller would have allocated for them.
int64_t RowBytes(int64_t width, int bitCount) {
  if (bitCount == 24) return (3 * width + 3) & ~int64_t{3};
  if (bitCount == 1) return (width + 31) / 32 * 4;
  return (width + 3) & ~int64_t{3};
}

struct Picture {
  int width = 0;
  int height = 0;
  int bitCount = 8;
  std::vector<unsigned char> bytes;  // imageSize bytes (0 for sizes no picture has)
};

void TakeScribbles(fuzzing::FuzzInput& in, Picture* picture) {
  const int64_t stride = RowBytes(picture->width, picture->bitCount);
  const int count = in.TakeU8() % 8;
  for (int i = 0; i < count; ++i) {
    const int64_t y = in.TakeU16() % picture->height;
    const int64_t x = in.TakeU16() % stride;
    const int64_t length = in.TakeU8();
    const unsigned char value = in.TakeU8();
    for (int64_t k = x; k < stride && k < x + length; ++k) picture->bytes[y * stride + k] = value;
  }
}

// Each value is offset so that an input of zeros draws a typical scan: a
// 300 x 200 picture with a card of about four fifths of it, upright, the
// unit's levels and print.
synthscan::SyntheticScanRecipe TakeRecipe(fuzzing::FuzzInput& in) {
  static const int kDepths[] = {8, 24, 1};
  synthscan::SyntheticScanRecipe recipe;
  recipe.bitCount = kDepths[in.TakeU8() % 3];
  recipe.width = 48 + static_cast<int>((in.TakeU16() + 252) % 273);   // 48 to 320
  recipe.height = 48 + static_cast<int>((in.TakeU16() + 152) % 209);  // 48 to 256
  recipe.cardWidth = recipe.width * (0.3 + 0.65 * ((in.TakeU8() + 200) % 256) / 255.0);
  recipe.cardHeight = recipe.height * (0.3 + 0.65 * ((in.TakeU8() + 200) % 256) / 255.0);
  recipe.angleDegrees = static_cast<int16_t>(in.TakeU16()) % 4500 / 100.0;  // within +-45 degrees
  recipe.centerX = (recipe.width - 1) / 2.0 + static_cast<int8_t>(in.TakeU8()) * recipe.width / 1024.0;
  recipe.centerY = (recipe.height - 1) / 2.0 + static_cast<int8_t>(in.TakeU8()) * recipe.height / 1024.0;
  recipe.seed = in.TakeU8();
  recipe.backgroundLevel = (in.TakeU8() + 40) % 110;
  recipe.backgroundNoise = (in.TakeU8() + 12) % 32;
  recipe.cardLevel = 110 + (in.TakeU8() + 105) % 146;
  recipe.cardTexture = (in.TakeU8() + 18) % 40;
  recipe.withPrint = !in.TakeBool();
  recipe.printLevel = (in.TakeU8() + 70) % 256;
  return recipe;
}

// The scan of the input's recipe. The last scan is kept with the input
// bytes it was drawn from: a mutation elsewhere in the input (the call, the
// scribbles) reuses it instead of drawing it again.
synthscan::SyntheticScan DrawScan(fuzzing::FuzzInput& in) {
  static std::vector<uint8_t> lastBytes;
  static synthscan::SyntheticScan lastScan;
  const uint8_t* start = in.Rest();
  const size_t before = in.Remaining();
  const synthscan::SyntheticScanRecipe recipe = TakeRecipe(in);
  const std::vector<uint8_t> bytes(start, start + (before - in.Remaining()));
  if (bytes != lastBytes || lastScan.pixels.empty()) {
    lastScan = fuzzing::DrawQuickScan(recipe);
    lastBytes = bytes;
  }
  return lastScan;
}

void TakeCardShaped(fuzzing::FuzzInput& in, Picture* picture) {
  synthscan::SyntheticScan scan = DrawScan(in);
  picture->width = scan.width;
  picture->height = scan.height;
  picture->bitCount = scan.bitCount;
  picture->bytes = std::move(scan.pixels);
  if (picture->width > 0 && picture->height > 0) TakeScribbles(in, picture);
}

// False when the picture would be too large for one run.
bool TakeRaw(fuzzing::FuzzInput& in, Picture* picture) {
  static const int kDepths[] = {8, 24, 1, 8, 24, 1, 0, 4, 16, 32, -1, 2};
  picture->bitCount = kDepths[in.TakeU8() % 12];
  const uint8_t shape = in.TakeU8();
  picture->width = (shape & 1) ? in.TakeI32() : 1 + static_cast<int>(in.TakeInRange(0, 399));
  picture->height = (shape & 2) ? in.TakeI32() : 1 + static_cast<int>(in.TakeInRange(0, 399));
  if (picture->height > kMaxRawRows) return false;
  int64_t imageSize = 0;
  if (picture->width >= 0 && picture->height >= 0) {
    // A row longer than the whole limit is refused before the product,
    // which could otherwise overflow for a huge width.
    const int64_t stride = RowBytes(picture->width, picture->bitCount);
    if (stride > kMaxRawBytes) return false;
    imageSize = stride * picture->height;
  }
  if (imageSize > kMaxRawBytes) return false;
  picture->bytes.assign(static_cast<size_t>(imageSize), 0);
  size_t filled = in.TakeBytes(picture->bytes.data(), picture->bytes.size());
  while (filled > 0 && filled < picture->bytes.size()) {
    const size_t copy = filled < picture->bytes.size() - filled ? filled : picture->bytes.size() - filled;
    memcpy(picture->bytes.data() + filled, picture->bytes.data(), copy);
    filled += copy;
  }
  return true;
}

bool FileExists(const char* name) {
  struct stat info;
  return lstat(name, &info) == 0;
}

}  // namespace

extern "C" int __wrap__ZN9cardimage17RotateCropPictureERK11BitmapImageRS0_diPKhNS_17ResultDestinationE(
    const BitmapImage& source, BitmapImage& result, double angle, int mode, const unsigned char* fill,
    cardimage::ResultDestination destination) {
  reachedThisRun = true;
  return __real__ZN9cardimage17RotateCropPictureERK11BitmapImageRS0_diPKhNS_17ResultDestinationE(
      source, result, angle, mode, fill, destination);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  atexit(PrintCounts);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzInput in(data, size);
  const bool cardShaped = in.TakeU8() < 160;
  const uint8_t call = in.TakeU8();
  static const int kModes[] = {1, 2, 3, 1, 2, 3, 0, 4};
  const int mode = kModes[(call >> 1) & 7];
  const uint8_t thresholdByte = in.TakeU8();
  const int threshold = thresholdByte < 250 ? thresholdByte : in.TakeI32();

  Picture picture;
  if (cardShaped) {
    TakeCardShaped(in, &picture);
  } else if (!TakeRaw(in, &picture)) {
    return 0;
  }

  // The caller's buffer: the picture, then the device library's slack.
  const size_t bufferBytes = picture.bytes.size() + kDeviceSlackBytes;
  unsigned char* buffer = static_cast<unsigned char*>(malloc(bufferBytes));
  if (!picture.bytes.empty()) memcpy(buffer, picture.bytes.data(), picture.bytes.size());
  memset(buffer + picture.bytes.size(), 0xC5, kDeviceSlackBytes);
  const std::vector<unsigned char> before(buffer, buffer + bufferBytes);

  int width = picture.width;
  int height = picture.height;
  reachedThisRun = false;
  // Bits 4 and 5: plain, SSE2, AVX2 or AVX-512. The plain form goes one
  // point at a time and costs a run several times what a fast form does:
  // it runs when bit 6 is set as well (one run in eight), else SSE2.
  const int form = (call >> 4) & 3;
  cardimage::UseMethodVariant(form == 0 && (call & 0x40) == 0 ? cardimage::MethodVariant::kSse2
                                                              : static_cast<cardimage::MethodVariant>(form));
  const time_t startSecond = time(nullptr);
  int result;
  if (call & 1) {
    cardimage::StoreCarvellThreshold(threshold);  // what Carvell does first; keeps runs repeatable
    result = CarvellEx(buffer, &width, &height, picture.bitCount, mode);
  } else {
    result = Carvell(buffer, &width, &height, picture.bitCount, mode, threshold);
  }
  const time_t endSecond = time(nullptr);

  RunCounts& counts = cardShaped ? cardCounts : rawCounts;
  ++counts.runs;
  counts.reached += reachedThisRun ? 1 : 0;
  counts.succeeded += result == 1 ? 1 : 0;

  if (result != 0 && result != 1) abort();
  if (result == 0) {
    if (width != picture.width || height != picture.height) abort();
    if (memcmp(buffer, before.data(), bufferBytes) != 0) abort();
  } else {
    if (width < 1 || height < 1) abort();
    const int64_t resultBytes = RowBytes(width, picture.bitCount) * height;
    if (resultBytes > static_cast<int64_t>(picture.bytes.size())) abort();
    if (memcmp(buffer + resultBytes, before.data() + resultBytes, bufferBytes - resultBytes) != 0) abort();
  }
  for (time_t second = startSecond; second <= endSecond; ++second) {
    char name[cardimage::kSnapshotNameBytes];
    cardimage::MakeSnapshotName(static_cast<int64_t>(second), name);
    if (FileExists(name)) abort();
  }
  free(buffer);
  return 0;
}
