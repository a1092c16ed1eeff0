// velmora-scan's run (see scan_tool.h): bind the device library, open the
// unit (the one -d names, or the first that answers), read one card or a
// batch of inserted cards, convert the files, close the port. Every
// failure is one line on standard error with the library's reason and
// what to do, and its class's exit status.
#include "scan_tool.h"

#include <cstdint>
#include <string>
#include <vector>

#include "exit_codes.h"
#include "kept_pictures.h"
#include "picture/picture_file_names.h"
#include "picture_conversion.h"
#include "platform/failure.h"
#include "platform/library_search.h"
#include "platform/platform.h"
#include "progress_line.h"
#include "scan_messages.h"
#include "scan_options.h"
#include "status/query_status.h"
#include "unit_list.h"
#include "velmora_version.h"

namespace {

constexpr std::uint32_t kStatusPollMilliseconds = 1000;
constexpr int kStateIdle = 0;
constexpr int kInterrupted = -1;  // Ctrl-C during a batch: not a failure

struct Session {
  const ScanToolContext& context;
  const ScanOptions& options;
  devicebinding::DeviceFunctions device{};
  ProgressLine progress;

  Session(const ScanToolContext& c, const ScanOptions& o)
      : context(c), options(o), progress(c.err, c.showProgress) {}
  bool Interrupted() const { return context.interrupted != nullptr && context.interrupted->load(); }
};

int Fail(Session& session, const std::string& message, int exitCode) {
  session.progress.Clear();
  std::fprintf(session.context.err, "velmora-scan: %s\n", message.c_str());
  return exitCode;
}

int FailCall(Session& session, const std::string& what, const std::string& genericCause) {
  const ScanFailure failure = DescribeFailure(session.device, what, genericCause);
  return Fail(session, failure.message, failure.exitCode);
}

std::string PictureName(const std::string& base, int pictureCount, int side) {
  const std::string fileName = base + ".bmp";
  char* buffer = device::AllocatePictureFileName(fileName.c_str());
  if (buffer == nullptr) return fileName;
  device::BuildPictureFileName(fileName.c_str(), pictureCount, side, buffer);
  std::string name = buffer;
  device::ReleasePictureFileName(buffer);
  return name;
}

std::string DescribeStatus(const DeviceStatus& status) {
  char flags[device::kStatusFlagsTextBytes];
  device::DescribeStatusFlags(status, flags);
  return "state " + std::to_string(status.state) + " (" + device::DescribeUnitState(status.state) + "), " +
         flags;
}

// Waits until the unit reports the idle state, up to --wait seconds.
int WaitForIdle(Session& session) {
  for (int second = 0;; ++second) {
    DeviceStatus status{};
    if (session.device.queryStatus(&status) == 0) {
      return FailCall(session, "asking the unit's status", "the unit does not answer");
    }
    if (status.state == kStateIdle) return kExitDone;
    if (second >= session.options.waitSeconds) {
      const std::string advice = session.options.waitSeconds == 0
                                     ? "; use --wait SECONDS to wait for it"
                                     : " after waiting; clear a jam or close the cover";
      return Fail(session, "the unit is not idle: " + DescribeStatus(status) + advice, kExitNotIdle);
    }
    session.progress.Show("waiting for the unit to be idle: " + DescribeStatus(status) + ", " +
                          std::to_string(second + 1) + " s");
    platform::Pause(kStatusPollMilliseconds);
  }
}

// Waits for a card to be put in: the unit leaves the idle state (it feeds
// and scans the card) and comes back to it with the pictures held.
int WaitForInsertedCard(Session& session, int number) {
  const std::string which =
      "card " + std::to_string(number) +
      (session.options.batchCount > 0 ? " of " + std::to_string(session.options.batchCount) : "");
  bool cardSeen = false;
  for (int second = 0;; ++second) {
    if (session.Interrupted()) return kInterrupted;
    DeviceStatus status{};
    if (session.device.queryStatus(&status) == 0) {
      return FailCall(session, "asking the unit's status", "the unit does not answer");
    }
    if (status.state != kStateIdle) {
      cardSeen = true;
      session.progress.Show(which + ": " + device::DescribeUnitState(status.state));
    } else if (cardSeen) {
      return kExitDone;
    } else {
      session.progress.Show("waiting for " + which + ": insert it (Ctrl-C ends), " + std::to_string(second) +
                            " s");
    }
    platform::Pause(kStatusPollMilliseconds);
  }
}

// One ReadPictureDataToBmp into base.bmp (or base-0.bmp, base-1.bmp), then
// the conversion; prints each file written.
int ReadCard(Session& session, const std::string& base) {
  session.progress.Show("reading the card...");
  // The names of one picture, then of two, as they were before the read:
  // only a file this read wrote whole is "kept" after a failure.
  const std::string names[3] = {PictureName(base, 1, 0), PictureName(base, 2, 0), PictureName(base, 2, 1)};
  PictureFileState before[3];
  for (int i = 0; i < 3; ++i) before[i] = StateOfPictureFile(names[i]);
  int pictureMode = 0;
  const std::string fileName = base + ".bmp";
  const int result =
      session.device.readPictureDataToBmp(fileName.c_str(), &pictureMode, session.options.threshold);
  const int pictureCount = pictureMode == 1 ? 1 : 2;
  if (result == 0) {
    const int code =
        FailCall(session, "reading the card",
                 "the unit's pictures did not arrive, no card was found in them, or a file could not be "
                 "written");
    for (int side = 0; pictureMode != 0 && side < pictureCount; ++side) {
      const int i = pictureCount == 1 ? 0 : 1 + side;
      if (KeptFromThisRead(names[i], before[i]))
        std::fprintf(session.context.err, "velmora-scan: kept from this read: %s\n", names[i].c_str());
    }
    return code;
  }
  session.progress.Clear();
  int exitCode = kExitDone;
  for (int side = 0; side < pictureCount; ++side) {
    std::string written;
    std::string error;
    if (!ConvertPicture(PictureName(base, pictureCount, side), session.options.format, &written, &error)) {
      exitCode = Fail(session, error + "; check that the folder can be written", kExitFile);
    }
    std::fprintf(session.context.out, "%s\n", written.c_str());
    std::fflush(session.context.out);
  }
  return exitCode;
}

// A failure of the card itself lets the batch go on to the next card; one
// of the unit, the kit or the files ends it.
bool BatchGoesOn(int exitCode) { return exitCode == kExitNoCard || exitCode == kExitTimeout; }

int RunBatch(Session& session) {
  int exitCode = kExitDone;
  for (int number = 1; session.options.batchCount == 0 || number <= session.options.batchCount; ++number) {
    const int waited = WaitForInsertedCard(session, number);
    if (waited == kInterrupted) break;
    if (waited != kExitDone) return waited;
    const int read = ReadCard(session, session.options.output + "-" + std::to_string(number));
    if (read != kExitDone) {
      exitCode = read;
      if (!BatchGoesOn(read)) return read;
    }
    if (session.Interrupted()) break;
  }
  return exitCode;
}

int ListUnits(Session& session) {
  const std::vector<UnitSighting> units = FindUnits();
  for (const UnitSighting& unit : units)
    std::fprintf(session.context.out, "%s\n", DescribeSighting(unit).c_str());
  if (!units.empty()) return kExitDone;
  std::string reason;
  ProbeUnit('0', &reason);
  return Fail(session,
              "no unit answers under \\\\.\\Usbscan0 to \\\\.\\UsbscanC (" + DeviceName('0') + ": " + reason +
                  "): is it plugged in and switched on?",
              kExitNoUnit);
}

// Opens the port on the unit -d names: the other units' names are held
// while the library searches, so it can open no other.
int OpenChosenUnit(Session& session) {
  const char chosen = session.options.device;
  std::string reason;
  switch (ProbeUnit(chosen, &reason)) {
    case UnitPresence::kAbsent:
      return Fail(
          session,
          "no unit answers at " + DeviceName(chosen) + " (" + reason + "); velmora-scan -L lists the units",
          kExitNoUnit);
    case UnitPresence::kHeld:
      return Fail(session, DeviceName(chosen) + " is held by another program: close it and try again",
                  kExitBusy);
    case UnitPresence::kFree:
      break;
  }
  OtherUnitsHeld others(chosen);
  if (session.device.openUSBPort() != 0) return kExitDone;
  return FailCall(session, "opening " + DeviceName(chosen),
                  "no unit answers, or Scalio or Carvell could not be loaded");
}

int ScanWithOpenPort(Session& session) {
  if (session.options.batch) return RunBatch(session);
  const int idle = WaitForIdle(session);
  return idle != kExitDone ? idle : ReadCard(session, session.options.output);
}

int BindAndScan(Session& session) {
  const devicebinding::LibraryLoader& loader = *session.context.loader;
  void* library = nullptr;
  if (devicebinding::BindDeviceLibrary(loader, &library, &session.device) !=
      devicebinding::BindingResult::kBound) {
    const std::string why = platform::LastFailureText();
    devicebinding::ReleaseDeviceLibrary(loader, &library, &session.device);
    return Fail(session,
                "cannot load the device library " +
                    platform::LibraryFileName(devicebinding::kDeviceLibraryFile) + " (" + why +
                    "); it belongs beside the program",
                kExitKit);
  }
  int exitCode = session.options.device != 0 ? OpenChosenUnit(session)
                 : session.device.openUSBPort() != 0
                     ? kExitDone
                     : FailCall(session, "opening the unit",
                                "no unit answers, or Scalio or Carvell could not be loaded");
  if (exitCode == kExitDone) exitCode = ScanWithOpenPort(session);
  if (session.device.closeUSBPort() == 0) {
    const int closeCode = FailCall(session, "closing the port", "a handle or library could not be released");
    if (exitCode == kExitDone) exitCode = closeCode;
  }
  devicebinding::ReleaseDeviceLibrary(loader, &library, &session.device);
  return exitCode;
}

}  // namespace

int RunScanTool(int argc, const char* const* argv, const ScanToolContext& context) {
  ScanOptions options;
  std::string error;
  if (!ParseScanOptions(argc, argv, &options, &error)) {
    std::fprintf(context.err, "velmora-scan: %s\n%s", error.c_str(), kScanUsage);
    return kExitUsage;
  }
  if (options.help) {
    std::fputs(kScanUsage, context.out);
    return kExitDone;
  }
  if (options.version) {
    std::fprintf(context.out, "velmora-scan %s\n", VELMORA_VERSION);
    return kExitDone;
  }
  Session session(context, options);
  return options.list ? ListUnits(session) : BindAndScan(session);
}
