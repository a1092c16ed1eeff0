// Fuzz target: the SANE backend against a hostile unit.
//
// The same hostile unit as hostile_unit_fuzzer.cpp (common/hostile_unit.h)
// answers every transfer, so the seed corpus of that target (its replay
// runs fuzz/corpus/hostile_unit) drives the backend's exchange, which
// takes the library's steps in the library's order. The input's first two
// bytes keep their meaning there: the threshold (set as the threshold
// option, clamped into 0-255 by the backend) and the write faults, whose
// bits 3 and 7 (a command that gets no answer and a full disk in
// hostile_unit) pick the frame: bilinear (both clear, as the library),
// bicubic (bit 3), nearest (bit 7) or deskew off (both).
//
// One run: init, open the unit, set the options, then sane_start and read
// each frame to its end (in reads of an input-chosen size) until a start
// fails, at most three starts; cancel, close, exit. The target checks:
// every status is one the call may give; a frame's parameters are sane
// and its reads deliver exactly bytes_per_line x lines bytes, then EOF;
// after close every picture block is released, the port holds nothing and
// no snapshot file is left. Leaks are caught by LeakSanitizer.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <vector>

#include <sane/sane.h>

#include "common/fuzz_input.h"
#include "common/hostile_unit.h"
#include "entry/sane_entry_points.h"
#include "options/card_options.h"
#include "picture/picture_memory.h"
#include "pipeline/snapshot_file.h"
#include "platform/testing/scripted_unit.h"
#include "state/device_state.h"

namespace {

using fuzzing::HostileUnit;
using platform::testing::ScriptedUnit;
using platform::testing::WriteReply;

constexpr int kMaxStarts = 3;

// Runs and how far they got, printed at exit as a "fuzz-note:" line.
long runs = 0;
long oneFrame = 0;
long twoFrames = 0;

void PrintCounts() {
  fprintf(stderr, "fuzz-note: %ld runs, %.1f%% gave a frame (%.1f%% two)\n", runs,
          runs > 0 ? 100.0 * oneFrame / runs : 0.0, runs > 0 ? 100.0 * twoFrames / runs : 0.0);
}

// The statuses sane_start may give for a unit's failure.
bool IsStartStatus(SANE_Status status) {
  switch (status) {
    case SANE_STATUS_GOOD:
    case SANE_STATUS_NO_DOCS:
    case SANE_STATUS_JAMMED:
    case SANE_STATUS_COVER_OPEN:
    case SANE_STATUS_DEVICE_BUSY:
    case SANE_STATUS_IO_ERROR:
    case SANE_STATUS_NO_MEM:
      return true;
    default:
      return false;
  }
}

bool FileExists(const char* name) {
  struct stat info;
  return lstat(name, &info) == 0;
}

void SetOptions(SANE_Handle handle, int threshold, uint8_t writeFaults) {
  SANE_Word word = threshold;
  if (sane_velmora_control_option(handle, velmora_sane::kOptionThreshold, SANE_ACTION_SET_VALUE, &word,
                                  nullptr) != SANE_STATUS_GOOD) {
    abort();
  }
  const bool bit3 = (writeFaults & 0x08) != 0;
  const bool bit7 = (writeFaults & 0x80) != 0;
  if (bit3 && bit7) {
    word = SANE_FALSE;
    if (sane_velmora_control_option(handle, velmora_sane::kOptionDeskew, SANE_ACTION_SET_VALUE, &word,
                                    nullptr) != SANE_STATUS_GOOD) {
      abort();
    }
  } else if (bit3 || bit7) {
    char method[16] = {};
    snprintf(method, sizeof method, "%s", bit3 ? "bicubic" : "nearest");
    if (sane_velmora_control_option(handle, velmora_sane::kOptionMethod, SANE_ACTION_SET_VALUE, method,
                                    nullptr) != SANE_STATUS_GOOD) {
      abort();
    }
  }
}

// Reads the frame to its end and checks it against its parameters.
void ReadFrame(SANE_Handle handle, fuzzing::FuzzInput& in) {
  SANE_Parameters p{};
  if (sane_velmora_get_parameters(handle, &p) != SANE_STATUS_GOOD) abort();
  if (p.format != SANE_FRAME_GRAY || p.depth != 8 || p.lines <= 0 || p.pixels_per_line <= 0 ||
      p.bytes_per_line != p.pixels_per_line) {
    abort();
  }
  const uint64_t expected = uint64_t(p.bytes_per_line) * uint64_t(p.lines);
  const SANE_Int chunk = 1 + static_cast<SANE_Int>(in.TakeU16());
  std::vector<SANE_Byte> buffer(chunk);
  uint64_t delivered = 0;
  for (;;) {
    SANE_Int length = -1;
    const SANE_Status status = sane_velmora_read(handle, buffer.data(), chunk, &length);
    if (status == SANE_STATUS_EOF && length == 0) break;
    if (status != SANE_STATUS_GOOD || length <= 0 || length > chunk) abort();
    delivered += static_cast<uint64_t>(length);
    if (delivered > expected) abort();
  }
  if (delivered != expected) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SANE_CONFIG_DIR", "", 1);  // no configuration file: all twenty characters
  atexit(PrintCounts);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::FuzzInput in(data, size);
  const uint8_t thresholdByte = in.TakeU8();
  const int threshold =
      thresholdByte < 250 ? (thresholdByte + 80) % 256 : static_cast<int8_t>(in.TakeU8()) * 2;
  const uint8_t writeFaults = in.TakeU8();

  ScriptedUnit unit;
  HostileUnit hostile(in, unit);
  hostile.ServeAsUnitZero();
  for (int k = 0; k < 3; ++k) {
    const bool fault = (writeFaults >> k) & 1;
    const bool fails = (writeFaults >> (k + 4)) & 1;
    unit.QueueWrite(ScriptedUnit::DeviceName('0'), !fault  ? WriteReply::All()
                                                   : fails ? WriteReply::Failure()
                                                           : WriteReply::Short(k));
  }

  if (sane_velmora_init(nullptr, nullptr) != SANE_STATUS_GOOD) abort();
  SANE_Handle handle = nullptr;
  if (sane_velmora_open("0", &handle) != SANE_STATUS_GOOD) abort();
  SetOptions(handle, threshold, writeFaults);

  const time_t startSecond = time(nullptr);
  int frames = 0;
  for (int start = 0; start < kMaxStarts; ++start) {
    const SANE_Status status = sane_velmora_start(handle);
    if (!IsStartStatus(status)) abort();
    if (status != SANE_STATUS_GOOD) break;
    ReadFrame(handle, in);
    ++frames;
  }
  if (frames > 2) abort();  // a card has two sides at most
  ++runs;
  oneFrame += frames >= 1;
  twoFrames += frames == 2;
  const time_t endSecond = time(nullptr);
  sane_velmora_cancel(handle);
  sane_velmora_close(handle);
  sane_velmora_exit();

  if (device::deviceState.pictureBlocksHeld != 0 || unit.OpenHandleCount() != 0) abort();
  for (time_t second = startSecond; second <= endSecond; ++second) {
    char name[cardimage::kSnapshotNameBytes];
    cardimage::MakeSnapshotName(static_cast<int64_t>(second), name);
    if (FileExists(name)) abort();
  }
  return 0;
}
