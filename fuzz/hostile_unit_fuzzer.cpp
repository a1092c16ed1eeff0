// Fuzz target: ReadPictureDataToBmp against a hostile unit.
//
// The scripted unit stands in for the unit and the driver, and the fuzz
// input answers every transfer of one call as it happens:
//   status reads (pipe 2)  8 reply bytes, or a 0-byte read, a failing read,
//                          a short read of n bytes;
//   data reads (pipe 3)    the 6-byte replies (width, height, side code)
//                          and the picture data: a plain card of the size
//                          last replied, the input's bytes, or a 0-byte,
//                          failing or short read;
//   device writes          accepted, short, failing or never answered;
// any read may come late (within its time limit or beyond it), never, or
// stop half way; any answer may be the last before the unit is unplugged;
// and the file system may run full after a number of bytes the input
// names. Each answer starts with a class byte; values are offset so that
// an input of zeros is a well-behaved unit with an upright card (see
// common/hostile_unit.h), and the fuzzer mutates from there. Scalio and
// Carvell are the kit's own, linked in and bound as fake modules.
//
// After the call the target checks: the result is 0 or 1; every picture
// block of the library was released; each picture file that exists is a
// complete 8-bit BMP file (no half-written file), and after success all the
// files of the picture mode exist; no snapshot file is left; a status
// query then runs (0 leaves the caller's record as it was); the port
// closes; the last error agrees with each result.
//
// Then the port is opened again from the bytes left (an input that ends
// before them is a well-behaved unit at character 0): the unit under any
// of the twenty characters or none, its name held by another program, a
// pipe that does not open, an image library missing or without an export,
// a library that does not free. The open gives 0 or 1 with a reason that
// agrees, leaves no handle open when it fails (and then the other exports
// say the port is not open), and the port then closes (a second close
// after a failed one). Leaks are caught by LeakSanitizer
// after every input.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

#include <map>
#include <string>
#include <vector>

#include "VelmoraDll.h"
#include "common/fuzz_input.h"
#include "common/hostile_unit.h"
#include "pipeline/snapshot_file.h"
#include "platform/testing/file_write_limit.h"
#include "platform/testing/scripted_unit.h"
#include "state/device_state.h"
#include "transport/transfer_limits.h"
#include "transport/transport.h"

namespace {

using fuzzing::HostileUnit;
using platform::testing::ScriptedUnit;
using platform::testing::WriteReply;

const char* const kFileNames[] = {"hostile.bmp", "hostile-0.bmp", "hostile-1.bmp"};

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

// The last error after a call that returned `result`: a known code, 0
// exactly when the call succeeded, and a text that fits the buffer of
// `size` bytes it was given.
void CheckLastError(int result, int size) {
  char text[300];
  memset(text, 0x5A, sizeof text);
  const int code = VelmoraGetLastError(size > 0 ? text : nullptr, size);
  if (code < VELMORA_OK || code > VELMORA_ERROR_INTERNAL) abort();
  if ((result == 1) != (code == VELMORA_OK)) abort();
  if (size > 0 && memchr(text, '\0', static_cast<size_t>(size)) == nullptr) abort();
  if (size > 0 && size < static_cast<int>(sizeof text) && text[size] != 0x5A) abort();
}

const char kPipeDigits[] = {'1', '2', '3'};

// The second open (see the header). Layout byte: bits 0-4 the character
// index (20 and above: no unit), bit 5 its name held, bit 6 one pipe (the
// next byte says which) does not open, bit 7 a library fault (the next
// byte: Scalio or Carvell refused, or without its export, or Carvell
// without its reasons, or a library that does not free once).
void OpenUnderALayout(fuzzing::FuzzInput& in) {
  const uint8_t layout = in.TakeU8();
  const int index = layout & 0x1F;
  const bool held = (layout & 0x20) != 0;
  const int missingPipe = (layout & 0x40) != 0 ? in.TakeU8() % 3 : -1;
  const int libraryFault = (layout & 0x80) != 0 ? in.TakeU8() % 6 : -1;
  const int errorTextSize = in.TakeU8() % 301;

  ScriptedUnit unit;
  std::map<std::string, void*> scalio = fuzzing::ScalioSymbols();
  std::map<std::string, void*> carvell = fuzzing::CarvellSymbols();
  if (libraryFault == 2) scalio.erase("ScalioFileMode");
  if (libraryFault == 3) carvell.erase(in.TakeBool() ? "Carvell" : "CarvellEx");
  if (libraryFault == 4) carvell.erase("CarvellGetLastError");
  if (libraryFault == 0) {
    unit.RefuseLibrary("Scalio.dll");
  } else {
    unit.AddFakeLibrary("Scalio.dll", scalio);
  }
  if (libraryFault == 1) {
    unit.RefuseLibrary("Carvell.dll");
  } else {
    unit.AddFakeLibrary("Carvell.dll", carvell);
  }
  if (libraryFault == 5) unit.FailFreeLibrary(in.TakeBool() ? "Scalio.dll" : "Carvell.dll");

  platform::FileHandle holder = platform::kInvalidFile;
  if (index < device::kDeviceNameCount) {
    const char character = device::DeviceCharacter(index);
    unit.AcceptOpen(ScriptedUnit::DeviceName(character));
    for (int k = 0; k < 3; ++k) {
      if (k != missingPipe) unit.AcceptOpen(ScriptedUnit::PipeName(character, kPipeDigits[k]));
    }
    if (held) holder = platform::OpenDeviceFile(ScriptedUnit::DeviceName(character).c_str());
  }

  const int opened = OpenUSBPort();
  if (opened != 0 && opened != 1) abort();
  CheckLastError(opened, errorTextSize);
  const int expectedHandles = (holder != platform::kInvalidFile ? 1 : 0) + (opened == 1 ? 4 : 0);
  if (unit.OpenHandleCount() != expectedHandles) abort();
  // Without a port the other exports refuse at once; with one, a status
  // query without a record is refused.
  if (opened == 0) {
    DeviceStatus status;
    int pictureMode = -1;
    if (QueryStatus(&status) != 0 || VelmoraGetLastError(nullptr, 0) != VELMORA_ERROR_PORT_NOT_OPEN) abort();
    if (ReadPictureDataToBmp(kFileNames[0], &pictureMode, 80) != 0 || FileExists(kFileNames[0])) abort();
    if (VelmoraGetLastError(nullptr, 0) != VELMORA_ERROR_PORT_NOT_OPEN) abort();
  } else if (QueryStatus(nullptr) != 0 || VelmoraGetLastError(nullptr, 0) != VELMORA_ERROR_BAD_ARGUMENT) {
    abort();
  }
  if (CloseUSBPort() != 1 && CloseUSBPort() != 1) abort();
  if (holder != platform::kInvalidFile && !platform::CloseDeviceFile(holder)) abort();
  if (unit.OpenHandleCount() != 0) abort();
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
  hostile.ServeAsUnitZero();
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
  CheckLastError(result, 300);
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
  OpenUnderALayout(in);
  return 0;
}
