// Fuzz target: ScalioFileMode with arbitrary records.
//
// The input chooses the mode and, for the source and the destination, the
// depth, width, height, stride, imageSize and whether pixels is null;
// each field is either consistent with the others or a raw 32-bit value
// (sides mostly up to 200 pixels, some up to 1024, to keep runs fast).
// Each buffer holds exactly the record's imageSize bytes (a record with no
// positive imageSize gets a single byte), so any read or write past what
// the record claims is caught by the sanitizers. The rest of the input
// fills the source pixels.
//
// After a call that succeeds the target checks what area averaging
// guarantees: both records unchanged, every destination byte within the
// range of the source's bytes of that channel (a weighted mean cannot leave
// it; padding bytes are not pixels), and, when the two-thirds fast path
// applies, the same bytes as the general scaler.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Scalio.h"
#include "area_scale.h"
#include "common/fuzz_input.h"
#include "picture_layout.h"

namespace {

constexpr std::int64_t kMaxBufferBytes = std::int64_t{1} << 19;  // per record; larger inputs are skipped
// The general scaler sums a whole source row for every destination row: a
// wide, flat source stretched tall (33089 x 1 to 1 x 75520) takes seconds.
// Such pairs are skipped; the device library never asks for them.
constexpr std::int64_t kMaxRowSums = std::int64_t{1} << 24;
constexpr std::uint32_t kSmallSide = 200;   // pixels, most records
constexpr std::uint32_t kLargeSide = 1024;  // pixels, records marked large

struct FuzzRecord {
  BitmapImage record{};
  std::vector<unsigned char> storage;
};

// Builds one record from the input; false when its buffer would be too large
// to allocate for one run.
bool TakeRecord(fuzzing::FuzzInput& in, FuzzRecord* out) {
  static const int kDepths[] = {8, 24, 8, 24, 1, 32, 0, -8};
  const int bitCount = kDepths[in.TakeU8() % 8];
  const std::uint8_t shape = in.TakeU8();
  BitmapImage& r = out->record;
  r.bitCount = bitCount;
  const std::uint32_t side = (shape & 0x80) ? kLargeSide : kSmallSide;
  r.width = (shape & 1) ? in.TakeI32() : static_cast<std::int32_t>(in.TakeInRange(1, side));
  r.height = (shape & 2) ? in.TakeI32() : static_cast<std::int32_t>(in.TakeInRange(1, side));
  const std::int64_t rowBits = std::int64_t{r.width} * (bitCount > 0 ? bitCount : 8);
  const std::int64_t padding = 4 * ((shape >> 5) & 3);
  const std::int64_t stride = ((rowBits + 31) / 32) * 4 + padding;
  r.stride = (shape & 4) ? in.TakeI32() : static_cast<std::int32_t>(stride);
  const std::int64_t imageSize = std::int64_t{r.stride} * r.height;
  r.imageSize = (shape & 8) ? in.TakeI32() : static_cast<std::int32_t>(static_cast<std::uint32_t>(imageSize));
  r.rows = nullptr;
  if (r.imageSize > kMaxBufferBytes) return false;
  out->storage.assign(r.imageSize > 0 ? static_cast<std::size_t>(r.imageSize) : 1, 0);
  r.pixels = (shape & 16) ? nullptr : out->storage.data();
  return true;
}

// The rest of the input, repeated to fill the buffer.
void FillFromInput(fuzzing::FuzzInput& in, std::vector<unsigned char>* storage) {
  std::size_t filled = in.TakeBytes(storage->data(), storage->size());
  while (filled > 0 && filled < storage->size()) {
    const std::size_t copy = std::min(filled, storage->size() - filled);
    std::memcpy(storage->data() + filled, storage->data(), copy);
    filled += copy;
  }
}

bool SameRecord(const BitmapImage& a, const BitmapImage& b) {
  return a.width == b.width && a.height == b.height && a.bitCount == b.bitCount &&
         a.imageSize == b.imageSize && a.stride == b.stride && a.rows == b.rows && a.pixels == b.pixels;
}

// Every pixel byte of destination lies within the source's range for its
// channel.
void CheckWithinSourceRange(const scalio::PictureLayout& from, const scalio::PictureLayout& to) {
  unsigned char low[3] = {255, 255, 255};
  unsigned char high[3] = {0, 0, 0};
  for (int y = 0; y < from.height; ++y) {
    const unsigned char* row = from.pixels + std::size_t(y) * from.stride;
    for (std::size_t i = 0; i < from.rowBytes; ++i) {
      const int c = static_cast<int>(i % from.channels);
      low[c] = std::min(low[c], row[i]);
      high[c] = std::max(high[c], row[i]);
    }
  }
  for (int y = 0; y < to.height; ++y) {
    const unsigned char* row = to.pixels + std::size_t(y) * to.stride;
    for (std::size_t i = 0; i < to.rowBytes; ++i) {
      const int c = static_cast<int>(i % to.channels);
      if (row[i] < low[c] || row[i] > high[c]) std::abort();
    }
  }
}

// The fast path gives the general scaler's bytes.
void CheckFastPathAgainstGeneral(const scalio::PictureLayout& from, const scalio::PictureLayout& to) {
  if (!scalio::IsThreeHalves(from, to)) return;
  std::vector<unsigned char> general(to.stride * to.height);
  scalio::PictureLayout reference = to;
  reference.pixels = general.data();
  if (!scalio::ScaleByArea(from, reference)) return;
  for (int y = 0; y < to.height; ++y) {
    if (std::memcmp(to.pixels + std::size_t(y) * to.stride, reference.pixels + std::size_t(y) * to.stride,
                    to.rowBytes) != 0) {
      std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzInput in(data, size);
  const std::uint8_t modeByte = in.TakeU8();
  const int mode = modeByte < 224 ? 1 : modeByte - 224;
  FuzzRecord source;
  FuzzRecord destination;
  if (!TakeRecord(in, &source) || !TakeRecord(in, &destination)) return 0;
  // Both 32-bit, so their product fits 64 bits.
  const std::int64_t rowPixels = std::int64_t{destination.record.height} * source.record.width;
  if (rowPixels > kMaxRowSums / 3) return 0;
  FillFromInput(in, &source.storage);
  std::fill(destination.storage.begin(), destination.storage.end(), 0xA5);

  const BitmapImage sourceBefore = source.record;
  const BitmapImage destinationBefore = destination.record;
  const int result = ScalioFileMode(&source.record, &destination.record, mode);
  if (result != 0 && result != 1) std::abort();
  if (!SameRecord(source.record, sourceBefore) || !SameRecord(destination.record, destinationBefore)) {
    std::abort();
  }
  if (result == 1) {
    scalio::PictureLayout from;
    scalio::PictureLayout to;
    // A success on a record that is not a picture is a fault too.
    if (mode != 1 || !scalio::DescribePicture(&source.record, &from) ||
        !scalio::DescribePicture(&destination.record, &to) || from.channels != to.channels) {
      std::abort();
    }
    CheckWithinSourceRange(from, to);
    CheckFastPathAgainstGeneral(from, to);
  }
  return 0;
}
