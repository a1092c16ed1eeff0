// Fuzz target: ReadPictureDataToBmp against a hostile unit.
//
// The scripted unit stands in for the unit and the driver, and the fuzz
// input answers every transfer of one call as it happens:
//   status reads (pipe 2)  8 reply bytes, or a 0-byte read, a failing read,
//                          a short read of n bytes;
//   data reads (pipe 3)    the 6-byte replies (width, height, side code)
//                          and the picture data: a synthetic card of the
//                          size last replied, the input's bytes, or a
//                          0-byte, failing or short read;
//   device writes          accepted, short, failing or never answered;
// any read may come late (within its time limit or beyond it), never, or
// stop half way, on the scripted unit's virtual clock; any answer may be
// the last before the unit is unplugged; and the file system may run full
// after a number of bytes the input names.
// Each answer starts with a class byte; values are offset so that an input
// of zeros is a well-behaved unit with an upright card (idle, ready at the
// first poll, one side of 324 x 324, whose two thirds Scalio takes in its
// exact three-halves step, as it does for the unit's own pictures), and the
// fuzzer mutates from there.
// Scalio and Carvell are the kit's own, linked in and bound as fake modules.
//
// Sizes whose data would take more than 256 KiB, yet lie within the size
// ceiling the library accepts, are cut down in the replies (a run must
// stay small: the picture is scaled and deskewed under the sanitizers);
// sizes beyond it, which the library must refuse, are kept.
//
// After the call the target checks: the result is 0 or 1; every picture
// block of the library was released; each picture file that exists is a
// complete 8-bit BMP file (no half-written file), and after success all the
// files of the picture mode exist; no snapshot file is left; a status
// query then runs (0 leaves the caller's record as it was); the port
// closes. Leaks are caught by LeakSanitizer after every input.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <math.h>

#include <string>
#include <utility>
#include <vector>

#include "Carvell.h"
#include "Scalio.h"
#include "VelmoraDll.h"
#include "acquisition/receive_buffer.h"
#include "common/fuzz_input.h"
#include "pipeline/snapshot_file.h"
#include "platform/testing/file_write_limit.h"
#include "platform/testing/scripted_unit.h"
#include "state/device_state.h"
#include "transport/transfer_limits.h"

namespace {

using platform::testing::ReadReply;
using platform::testing::ScriptedUnit;
using platform::testing::WriteReply;

constexpr uint64_t kMaxPictureDataBytes = 256u << 10;
const char* const kFileNames[] = {"hostile.bmp", "hostile-0.bmp", "hostile-1.bmp"};

// Offsets that make zero bytes a well-behaved unit.
const uint8_t kStatusDefault[8] = {0, 0, 0, 0, 0, 0, 0x01, 0};          // idle, ready
const uint8_t kReplyDefault[6] = {0x44, 0x01, 0x44, 0x01, 0x01, 0x00};  // 324 x 324, one side

struct HostileUnit {
  HostileUnit(fuzzing::FuzzInput& input, ScriptedUnit& scripted) : in(input), unit(scripted) {}

  ReadReply Status(uint32_t count) {
    std::vector<uint8_t> bytes(8);
    for (int i = 0; i < 8; ++i) bytes[i] = in.TakeU8() ^ kStatusDefault[i];
    return Shaped(in.TakeU8(), std::move(bytes), count);
  }

  ReadReply Data(uint32_t count) {
    const uint8_t shape = in.TakeU8();
    if (count == 6) {
      std::vector<uint8_t> bytes(6);
      for (int i = 0; i < 6; ++i) bytes[i] = in.TakeU8() ^ kReplyDefault[i];
      KeepSizeSmall(bytes);
      width = bytes[0] | bytes[1] << 8;
      height = bytes[2] | bytes[3] << 8;
      return Shaped(shape, std::move(bytes), count);
    }
    return Shaped(shape, PictureData(shape, count), count);
  }

  // Class byte, low 4 bits: 3 the whole answer, then the unit is unplugged;
  // 4 a 0-byte read; 5 a failing read; 6 a short read; 7 a failing read
  // that delivered bytes; 8 no answer; 9 the whole answer, late by up to
  // 6.5 s (the base limit is 5 s); 10 part of the answer, then nothing;
  // any other value the whole answer.
  ReadReply Shaped(uint8_t shape, std::vector<uint8_t> bytes, uint32_t count) {
    switch (shape & 0x0F) {
      case 3:
        unit.SetUnplugged(true);
        return ReadReply::Bytes(std::move(bytes));
      case 4:
        return ReadReply::Empty();
      case 5:
        return ReadReply::Failure();
      case 6: {
        const size_t whole = count < bytes.size() ? count : bytes.size();
        bytes.resize(whole > 0 ? in.TakeU16() % whole : 0);
        return ReadReply::Bytes(std::move(bytes));
      }
      case 7:
        return ReadReply::FailureAfter(std::move(bytes));
      case 8:
        return ReadReply::Never();
      case 9:
        return ReadReply::Late(std::move(bytes), in.TakeU16() / 10u);
      case 10:
        bytes.resize(bytes.size() / 2);
        return ReadReply::PartThenNothing(std::move(bytes));
      default:
        return ReadReply::Bytes(std::move(bytes));
    }
  }

  // The picture: gapless rows of the replied size, a card on the scanner's
  // background (class bit 4 clear) or the input's bytes repeated.
  std::vector<uint8_t> PictureData(uint8_t shape, uint32_t count) {
    std::vector<uint8_t> bytes(count, 0);
    if ((shape & 0x10) == 0 && width > 0 && height > 0 && uint64_t(width) * height <= count) {
      const int8_t turn = static_cast<int8_t>(in.TakeU8());
      DrawCard(turn / 16.0, 150 + in.TakeU8() % 100, bytes.data());
    } else {
      size_t filled = in.TakeBytes(bytes.data(), bytes.size());
      while (filled > 0 && filled < bytes.size()) {
        const size_t copy = filled < bytes.size() - filled ? filled : bytes.size() - filled;
        memcpy(bytes.data() + filled, bytes.data(), copy);
        filled += copy;
      }
    }
    return bytes;
  }

  // A card on the scanner's dark background, of four fifths of the width
  // and three quarters of the height last replied, turned by degrees
  // about the picture's centre, into gapless rows: each row is the span
  // where the row crosses the turned card, found from the card's two axes.
  // The card is plain (the device library's picture path needs a card
  // that Carvell finds, not a realistic one), so drawing it costs a row's
  // arithmetic and a fill.
  void DrawCard(double degrees, uint8_t cardLevel, uint8_t* rows) const {
    constexpr uint8_t kBackground = 40;
    const double radians = degrees * 3.14159265358979 / 180.0;
    const double c = cos(radians), s = sin(radians);
    const double halfWidth = width * 0.4, halfHeight = height * 0.375;
    const double cx = (width - 1) / 2.0, cy = (height - 1) / 2.0;
    for (int y = 0; y < height; ++y) {
      uint8_t* row = rows + size_t(y) * width;
      memset(row, kBackground, size_t(width));
      // Inside: |(x - cx) c + (y - cy) s| <= halfWidth and
      // |-(x - cx) s + (y - cy) c| <= halfHeight, each an interval of x.
      double low = -1e9, high = 1e9;
      const double dy = y - cy;
      auto within = [&](double slope, double offset, double half) {
        if (fabs(slope) < 1e-12) {
          if (fabs(offset) > half) high = low - 1;
          return;
        }
        double a = (-half - offset) / slope, b = (half - offset) / slope;
        if (a > b) std::swap(a, b);
        low = a > low ? a : low;
        high = b < high ? b : high;
      };
      within(c, dy * s, halfWidth);
      within(-s, dy * c, halfHeight);
      const double first = ceil(cx + low), last = floor(cx + high);
      const int from = first < 0 ? 0 : first > width ? width : static_cast<int>(first);
      const int to = last >= width - 1 ? width - 1 : last < -1 ? -1 : static_cast<int>(last);
      if (to >= from) memset(row + from, cardLevel, size_t(to - from + 1));
    }
  }

  // Cuts the height of a reply whose picture the library would accept but
  // which is too large for one run.
  static void KeepSizeSmall(std::vector<uint8_t>& bytes) {
    const uint64_t w = bytes[0] | bytes[1] << 8;
    uint64_t h = bytes[2] | bytes[3] << 8;
    const uint64_t stride = (w + 3) & ~uint64_t{3};
    if (stride * h <= kMaxPictureDataBytes || w * h > device::kMaxPicturePixels) return;
    h = kMaxPictureDataBytes / stride;
    bytes[2] = static_cast<uint8_t>(h);
    bytes[3] = static_cast<uint8_t>(h >> 8);
  }

  fuzzing::FuzzInput& in;
  ScriptedUnit& unit;
  int width = 0;
  int height = 0;
};

// Runs and how they ended, printed at exit as a "fuzz-note:" line.
long runs = 0;
long succeeded = 0;
long twoSided = 0;  // succeeded with two files

void PrintCounts() {
  fprintf(stderr, "fuzz-note: %ld runs, %.1f%% read a card (%.1f%% two sides)\n", runs,
          runs > 0 ? 100.0 * succeeded / runs : 0.0, runs > 0 ? 100.0 * twoSided / runs : 0.0);
}

bool FileExists(const char* name) {
  struct stat info;
  return lstat(name, &info) == 0;
}

// A complete 8-bit grey BMP file of the device library's layout.
bool IsCompletePictureFile(const char* name) {
  FILE* file = fopen(name, "rb");
  if (file == nullptr) return false;
  unsigned char header[54] = {};
  const size_t got = fread(header, 1, sizeof header, file);
  fseek(file, 0, SEEK_END);
  const long size = ftell(file);
  fclose(file);
  auto get32 = [&](int at) {
    return uint32_t(header[at]) | uint32_t(header[at + 1]) << 8 | uint32_t(header[at + 2]) << 16 |
           uint32_t(header[at + 3]) << 24;
  };
  if (got != sizeof header || header[0] != 'B' || header[1] != 'M' || header[28] != 8) return false;
  const uint64_t width = get32(18);
  const uint64_t height = get32(22);
  const uint64_t expected = 1078 + ((width + 3) & ~uint64_t{3}) * height;
  return get32(2) == expected && uint64_t(size) == expected && get32(10) == 1078;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  atexit(PrintCounts);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzInput in(data, size);
  // The threshold (250 to 253: any, also out of range, from the next
  // byte; 254 and 255: 80, with the transfer limit's setting at 250 ms, or
  // at a value that is no setting).
  const uint8_t thresholdByte = in.TakeU8();
  const int threshold = thresholdByte < 250   ? (thresholdByte + 80) % 256
                        : thresholdByte < 254 ? static_cast<int8_t>(in.TakeU8()) * 2
                                              : 80;
  if (thresholdByte >= 254) setenv(device::kTransferLimitVariable, thresholdByte == 254 ? "250" : "5s", 1);
  // Bit k (0 to 2): the k-th command write falls short (bit k + 4: fails;
  // bit 3: gets no answer instead); bit 7: the file system runs full after
  // the number of bytes in the next two bytes, times 16.
  const uint8_t writeFaults = in.TakeU8();
  const bool diskRunsFull = (writeFaults & 0x80) != 0;
  const uint64_t diskRoom = diskRunsFull ? uint64_t{in.TakeU16()} * 16 : 0;

  ScriptedUnit unit;
  HostileUnit hostile(in, unit);
  unit.AttachUnit('0');
  unit.AddFakeLibrary("Scalio.dll", {{"ScalioFileMode", reinterpret_cast<void*>(&ScalioFileMode)}});
  unit.AddFakeLibrary("Carvell.dll", {{"Carvell", reinterpret_cast<void*>(&Carvell)},
                                      {"CarvellEx", reinterpret_cast<void*>(&CarvellEx)}});
  unit.SetReadHandler(ScriptedUnit::PipeName('0', '2'),
                      [&](uint32_t count) { return hostile.Status(count); });
  unit.SetReadHandler(ScriptedUnit::PipeName('0', '3'), [&](uint32_t count) { return hostile.Data(count); });
  for (int k = 0; k < 3; ++k) {
    const bool fault = (writeFaults >> k) & 1;
    const bool fails = (writeFaults >> (k + 4)) & 1;
    const bool silent = (writeFaults & 0x08) != 0;
    unit.QueueWrite(ScriptedUnit::DeviceName('0'), !fault   ? WriteReply::All()
                                                   : silent ? WriteReply::Never()
                                                   : fails  ? WriteReply::Failure()
                                                            : WriteReply::Short(k));
  }
  if (OpenUSBPort() != 1) abort();

  int pictureMode = -1;
  const time_t startSecond = time(nullptr);
  int result;
  if (diskRunsFull) {
    platform::testing::ScopedFileWriteLimit disk(diskRoom);
    result = ReadPictureDataToBmp(kFileNames[0], &pictureMode, threshold);
  } else {
    result = ReadPictureDataToBmp(kFileNames[0], &pictureMode, threshold);
  }
  const time_t endSecond = time(nullptr);

  ++runs;
  succeeded += result == 1;
  twoSided += result == 1 && pictureMode != 1;
  if (result != 0 && result != 1) abort();
  if (device::deviceState.pictureBlocksHeld != 0) abort();
  for (const char* name : kFileNames) {
    if (FileExists(name) && !IsCompletePictureFile(name)) abort();
  }
  if (result == 1) {
    const bool twoFiles = pictureMode == 2 || pictureMode == 3;
    if (pictureMode < 1 || pictureMode > 3) abort();
    if (!twoFiles && !FileExists(kFileNames[0])) abort();
    if (twoFiles && (!FileExists(kFileNames[1]) || !FileExists(kFileNames[2]))) abort();
  }
  for (time_t second = startSecond; second <= endSecond; ++second) {
    char name[cardimage::kSnapshotNameBytes];
    cardimage::MakeSnapshotName(static_cast<int64_t>(second), name);
    if (FileExists(name)) abort();
  }
  // A status query after the call runs, and fails without touching the
  // caller's record.
  DeviceStatus status;
  memset(&status, 0x5A, sizeof status);
  DeviceStatus untouched = status;
  const int queried = QueryStatus(&status);
  if (queried != 0 && queried != 1) abort();
  if (queried == 0 && memcmp(&status, &untouched, sizeof status) != 0) abort();
  if (CloseUSBPort() != 1 || unit.OpenHandleCount() != 0) abort();
  unsetenv(device::kTransferLimitVariable);
  for (const char* name : kFileNames) remove(name);
  return 0;
}
