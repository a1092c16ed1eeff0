// Failure messages and exit codes (see scan_messages.h, exit_codes.h).
#include "scan_messages.h"

#include "VelmoraDll.h"
#include "exit_codes.h"

// Translates the device library's error codes into what the user sees: a message, sometimes with
// advice, and an exit status. DescribeFailure asks the library for its last error, then uses
// AdviceFor for the words and ExitCodeForError for the number. The two switches are separate, so a
// new code needs a decision in both; a code in neither ends as kExitOther without advice.
int ExitCodeForError(int velmoraError) {
  switch (velmoraError) {
    case VELMORA_OK:
      return kExitDone;
    case VELMORA_ERROR_NO_UNIT:
      return kExitNoUnit;
    case VELMORA_ERROR_UNIT_BUSY:
      return kExitBusy;
    case VELMORA_ERROR_NOT_IDLE:
      return kExitNotIdle;
    case VELMORA_ERROR_NO_CARD:
    case VELMORA_ERROR_RESULT_TOO_LARGE:
      return kExitNoCard;
    case VELMORA_ERROR_NOT_READY:
    case VELMORA_ERROR_TIMED_OUT:
      return kExitTimeout;
    case VELMORA_ERROR_FILE_NOT_WRITTEN:
      return kExitFile;
    case VELMORA_ERROR_LIBRARY_MISSING:
    case VELMORA_ERROR_LIBRARY_EXPORT:
      return kExitKit;
    case VELMORA_ERROR_PORT_NOT_OPEN:
    case VELMORA_ERROR_TRANSFER:
    case VELMORA_ERROR_REPLY_SIZE:
    case VELMORA_ERROR_SHORT_DATA:
    case VELMORA_ERROR_PIPE_NOT_OPENED:
    case VELMORA_ERROR_CLOSE_FAILED:
      return kExitTransfer;
    default:
      return kExitOther;
  }
}

namespace {

// What to do, where the library's reason does not say it already.
const char* AdviceFor(int code) {
  // Groups codes by remedy, not by exit status. VELMORA_ERROR_NOT_READY and
  // VELMORA_ERROR_TIMED_OUT both exit with 6, yet only the second has advice. The null default
  // means the message ends after the library's reason.
  switch (code) {
    case VELMORA_ERROR_LIBRARY_MISSING:
    case VELMORA_ERROR_LIBRARY_EXPORT:
      return "reinstall the kit: VelmoraDll, Scalio and Carvell belong together beside the program";
    case VELMORA_ERROR_NOT_IDLE:
      return "wait until the unit is idle (--wait SECONDS), clear a jam or close the cover";
    case VELMORA_ERROR_TRANSFER:
    case VELMORA_ERROR_PIPE_NOT_OPENED:
    case VELMORA_ERROR_TIMED_OUT:
      return "check the cable, unplug the unit and plug it in again";
    case VELMORA_ERROR_REPLY_SIZE:
    case VELMORA_ERROR_SHORT_DATA:
      return "scan the card again; if it repeats, the unit needs service";
    case VELMORA_ERROR_NO_CARD:
      return "check that the card lies straight and the scanner is clean, or try another --threshold";
    case VELMORA_ERROR_FILE_NOT_WRITTEN:
      return "check that the folder exists and can be written (-o names the file)";
    default:
      return nullptr;
  }
}

}  // namespace

ScanFailure DescribeFailure(const devicebinding::DeviceFunctions& device, const std::string& what,
                            const std::string& genericCause) {
  int code = VELMORA_OK;
  std::string reason;
  // Without a reason from the library there is no code to translate, so the caller's generic cause
  // is used and the status is kExitOther.
  if (!devicebinding::ReadDeviceLastError(device, &code, &reason)) {
    return {what + " failed: " + genericCause + " (this VelmoraDll does not say which)", kExitOther};
  }
  std::string message = what + " failed: " + reason;
  // For VELMORA_ERROR_NO_CARD and "reading the card" this gives "reading the card failed: ", the
  // reason, "; " and the advice, with exit status 5.
  if (const char* advice = AdviceFor(code)) message += std::string("; ") + advice;
  return {message, ExitCodeForError(code)};
}
