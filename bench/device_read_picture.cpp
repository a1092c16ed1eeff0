// The device library's own time for one ReadPictureDataToBmp, beyond the
// protocol's fixed pauses: a small platform backend of this file answers
// for the unit at once (ready at the first poll, a two-sided card of
// 1800 x 1200 pictures), counts the pauses instead of making them, and
// hands over the image libraries' functions. Two runs:
//   OwnWork      trivial Scalio and Carvell: transfers into the receive
//                buffers, re-packing, names and the two BMP files
//   WithImages   the real Scalio and Carvell as well
// The figures are per call (two sides); the pauses (1.6 s a call) are
// reported as a counter, not waited for.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Carvell.h"
#include "Scalio.h"
#include "VelmoraDll.h"
#include "cards/card_sources.h"
#include "platform/platform.h"

namespace {

// The unit this backend plays: one device, pipes 1 to 3, a held card.
struct InstantUnit {
  std::vector<unitsim::GreyPicture> sides;
  std::uint8_t lastRequest = 0xFF;
  int dataReadsSinceCommand = 0;
  std::uint64_t pausedMilliseconds = 0;
  void* scalioFileMode = nullptr;
  void* carvell = nullptr;
  void* carvellEx = nullptr;
};

InstantUnit instantUnit;

constexpr platform::FileHandle kDevice = 1, kPipe1 = 2, kStatusPipe = 3, kDataPipe = 4;

platform::FileHandle Open(const char* name) {
  const std::string n = name;
  if (n == "\\\\.\\Usbscan0") return kDevice;
  if (n == "\\\\.\\Usbscan0\\1") return kPipe1;
  if (n == "\\\\.\\Usbscan0\\2") return kStatusPipe;
  if (n == "\\\\.\\Usbscan0\\3") return kDataPipe;
  return platform::kInvalidFile;
}

void Deliver(void* buffer, std::uint32_t count, const void* bytes, std::size_t size, std::uint32_t* done) {
  const std::size_t delivered = size < count ? size : count;
  std::memcpy(buffer, bytes, delivered);
  *done = static_cast<std::uint32_t>(delivered);
}

bool Read(platform::FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* done) {
  InstantUnit& u = instantUnit;
  if (file == kStatusPipe) {
    const std::uint8_t status[8] = {0, 0, 0, 0, 0, 0, 1, 0};
    Deliver(buffer, count, status, sizeof status, done);
    return true;
  }
  if (file != kDataPipe) return false;
  const int read = u.dataReadsSinceCommand++;
  if (u.lastRequest == 8) {
    const std::uint8_t reply[6] = {0, 0, 0, 0, 2, 0};
    Deliver(buffer, count, reply, sizeof reply, done);
    return true;
  }
  const unitsim::GreyPicture& side = u.sides[u.lastRequest == 0 ? 0 : 1];
  if (read == 0) {
    const std::uint8_t reply[6] = {static_cast<std::uint8_t>(side.width),
                                   static_cast<std::uint8_t>(side.width >> 8),
                                   static_cast<std::uint8_t>(side.height),
                                   static_cast<std::uint8_t>(side.height >> 8),
                                   0,
                                   0};
    Deliver(buffer, count, reply, sizeof reply, done);
  } else {
    Deliver(buffer, count, side.pixels.data(), side.pixels.size(), done);
  }
  return true;
}

bool Write(platform::FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done) {
  if (file != kDevice) return false;
  instantUnit.lastRequest = static_cast<const std::uint8_t*>(data)[2];
  instantUnit.dataReadsSinceCommand = 0;
  *done = count;
  return true;
}

bool Close(platform::FileHandle) { return true; }
platform::LibraryHandle Load(const char* name) {
  const std::string n = name;
  return n == "Scalio.dll" || n == "Carvell.dll" ? reinterpret_cast<platform::LibraryHandle>(n.size())
                                                 : nullptr;
}
void* FindSymbol(platform::LibraryHandle, const char* symbol) {
  const std::string s = symbol;
  if (s == "ScalioFileMode") return instantUnit.scalioFileMode;
  if (s == "Carvell") return instantUnit.carvell;
  if (s == "CarvellEx") return instantUnit.carvellEx;
  return nullptr;
}
bool Free(platform::LibraryHandle) { return true; }
void Pause(std::uint32_t milliseconds) { instantUnit.pausedMilliseconds += milliseconds; }
bool Delete(const char* path) { return std::remove(path) == 0; }
bool WriteFile(platform::FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done) {
  return platform::SystemBackend().writeFile(file, data, count, done);
}

platform::TransferResult Ended(bool succeeded) {
  return succeeded ? platform::TransferResult::kDone : platform::TransferResult::kFailed;
}
platform::TransferResult ReadNow(platform::FileHandle file, void* buffer, std::uint32_t count,
                                 std::uint32_t* done, std::uint32_t) {
  return Ended(Read(file, buffer, count, done));
}
platform::TransferResult WriteNow(platform::FileHandle file, const void* data, std::uint32_t count,
                                  std::uint32_t* done, std::uint32_t) {
  return Ended(Write(file, data, count, done));
}

const platform::PlatformBackend kInstantBackend = {Open,       ReadNow, WriteNow, Close,  Load,
                                                   FindSymbol, Free,    Pause,    Delete, WriteFile};

// Scalio and Carvell that do nothing: the picture stays as the unit sent it.
int VELMORA_CALL KeepScale(BitmapImage*, BitmapImage*, int) { return 1; }
int VELMORA_CALL KeepCrop(unsigned char*, int*, int*, int, int, int) { return 1; }
int VELMORA_CALL KeepCropEx(unsigned char*, int*, int*, int, int) { return 1; }

void ReadCards(benchmark::State& state, bool realImageLibraries) {
  instantUnit = InstantUnit{};
  instantUnit.sides = unitsim::MakeSyntheticCard(unitsim::SyntheticCardRecipe{}).sides;
  instantUnit.scalioFileMode = reinterpret_cast<void*>(realImageLibraries ? &ScalioFileMode : &KeepScale);
  instantUnit.carvell = reinterpret_cast<void*>(realImageLibraries ? &Carvell : &KeepCrop);
  instantUnit.carvellEx = reinterpret_cast<void*>(realImageLibraries ? &CarvellEx : &KeepCropEx);
  const platform::PlatformBackend* previous = platform::SetPlatformBackend(&kInstantBackend);
  if (OpenUSBPort() != 1) state.SkipWithError("OpenUSBPort failed");
  std::uint64_t pausedBefore = instantUnit.pausedMilliseconds;
  for (auto _ : state) {
    int pictureMode = 0;
    if (ReadPictureDataToBmp("bench-card.bmp", &pictureMode, 80) != 1) {
      state.SkipWithError("ReadPictureDataToBmp failed");
      break;
    }
  }
  state.counters["pause_ms_per_call"] =
      benchmark::Counter(double(instantUnit.pausedMilliseconds - pausedBefore) / double(state.iterations()));
  CloseUSBPort();
  platform::SetPlatformBackend(previous);
  std::remove("bench-card-0.bmp");
  std::remove("bench-card-1.bmp");
}

void BM_ReadPictureDataToBmpOwnWork(benchmark::State& state) { ReadCards(state, false); }
BENCHMARK(BM_ReadPictureDataToBmpOwnWork)->Unit(benchmark::kMillisecond);

void BM_ReadPictureDataToBmpWithImages(benchmark::State& state) { ReadCards(state, true); }
BENCHMARK(BM_ReadPictureDataToBmpWithImages)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
