// velmora-scan: reads one card from the unit into BMP files.
//
// It loads the device library by name, opens the port, checks that the
// unit is idle (waiting for it when asked), reads the card with
// ReadPictureDataToBmp, closes the port and prints the name of each file
// written, one a line. Every failure gets a message on standard error and
// exit status 1 (2 for a bad command line).
#include <cstdio>
#include <string>
#include <vector>

#include "device_library_binding.h"
#include "kept_pictures.h"
#include "picture/picture_file_names.h"
#include "platform/library_search.h"
#include "platform/platform.h"
#include "scan_options.h"
#include "unit_state_names.h"
#include "velmora_version.h"

namespace {

constexpr std::uint32_t kStatusPollMilliseconds = 1000;
constexpr int kStateIdle = 0;

bool Fail(const std::string& message) {
  std::fprintf(stderr, "velmora-scan: %s\n", message.c_str());
  return false;
}

std::string PictureName(const std::string& base, int pictureCount, int side) {
  char* buffer = device::AllocatePictureFileName(base.c_str());
  if (buffer == nullptr) return base;
  device::BuildPictureFileName(base.c_str(), pictureCount, side, buffer);
  std::string name = buffer;
  device::ReleasePictureFileName(buffer);
  return name;
}

// Waits until the unit reports the idle state, up to waitSeconds.
bool WaitForIdle(const devicebinding::DeviceFunctions& device, int waitSeconds) {
  for (int second = 0;; ++second) {
    DeviceStatus status{};
    if (device.queryStatus(&status) == 0) return Fail("the unit does not answer its status");
    if (status.state == kStateIdle) return true;
    if (second >= waitSeconds) {
      return Fail("the unit is not idle (state " + std::to_string(status.state) + ": " +
                  DescribeUnitState(status.state) + ")" +
                  (waitSeconds == 0 ? "; use --wait to wait for it" : " after waiting"));
    }
    platform::Pause(kStatusPollMilliseconds);
  }
}

bool ReadCard(const devicebinding::DeviceFunctions& device, const ScanOptions& options) {
  if (!WaitForIdle(device, options.waitSeconds)) return false;
  // The names of one picture, then of two, as they were before the read.
  const std::string names[3] = {PictureName(options.output, 1, 0), PictureName(options.output, 2, 0),
                                PictureName(options.output, 2, 1)};
  PictureFileState before[3];
  for (int i = 0; i < 3; ++i) before[i] = StateOfPictureFile(names[i]);

  int pictureMode = 0;
  const int result = device.readPictureDataToBmp(options.output.c_str(), &pictureMode, options.threshold);
  const int pictureCount = pictureMode == 1 ? 1 : 2;
  if (result == 0) {
    std::string message =
        "reading the card failed: the unit's pictures did not arrive, no card was "
        "found in them, or a file could not be written (a file that was there keeps what it held)";
    if (pictureMode != 0) {
      for (int side = 0; side < pictureCount; ++side) {
        const int i = pictureCount == 1 ? 0 : 1 + side;
        if (KeptFromThisRead(names[i], before[i]))
          message += "\nvelmora-scan: kept from this read: " + names[i];
      }
    }
    return Fail(message);
  }
  for (int side = 0; side < pictureCount; ++side) {
    std::printf("%s\n", PictureName(options.output, pictureCount, side).c_str());
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  platform::KeepCurrentDirectoryOutOfLibrarySearch();
  ScanOptions options;
  std::string error;
  if (!ParseScanOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "velmora-scan: %s\n%s", error.c_str(), kScanUsage);
    return 2;
  }
  if (options.help) {
    std::fputs(kScanUsage, stdout);
    return 0;
  }
  if (options.version) {
    std::printf("velmora-scan %s\n", VELMORA_VERSION);
    return 0;
  }

  const devicebinding::LibraryLoader& loader = devicebinding::PlatformLibraryLoader();
  void* library = nullptr;
  devicebinding::DeviceFunctions device{};
  if (devicebinding::BindDeviceLibrary(loader, &library, &device) != devicebinding::BindingResult::kBound) {
    devicebinding::ReleaseDeviceLibrary(loader, &library, &device);
    Fail("cannot load the device library VelmoraDll.dll (libVelmoraDll.so beside the program on Linux)");
    return 1;
  }
  bool read = false;
  if (device.openUSBPort() == 0) {
    Fail("cannot open the unit: no unit answers, or Scalio.dll or Carvell.dll could not be loaded");
  } else {
    read = ReadCard(device, options);
  }
  if (device.closeUSBPort() == 0) {
    Fail("closing the port failed");
    read = false;
  }
  devicebinding::ReleaseDeviceLibrary(loader, &library, &device);
  return read ? 0 : 1;
}
