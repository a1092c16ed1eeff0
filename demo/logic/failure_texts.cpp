// The reasons' words (see failure_texts.h and demo_texts.h).
#include "failure_texts.h"

#include "VelmoraDll.h"
#include "demo_texts.h"

namespace demo {

std::string ReasonText(int velmoraError) {
  switch (velmoraError) {
    case VELMORA_OK:
      return std::string();
    case VELMORA_ERROR_NO_UNIT:
      return text::kReasonNoUnit;
    case VELMORA_ERROR_UNIT_BUSY:
      return text::kReasonUnitBusy;
    case VELMORA_ERROR_LIBRARY_MISSING:
    case VELMORA_ERROR_LIBRARY_EXPORT:
      return text::kReasonLibrary;
    case VELMORA_ERROR_PORT_NOT_OPEN:
      return text::kReasonPortNotOpen;
    case VELMORA_ERROR_NOT_IDLE:
      return text::kReasonNotIdle;
    case VELMORA_ERROR_NOT_READY:
      return text::kReasonNoCardInUnit;
    case VELMORA_ERROR_TRANSFER:
    case VELMORA_ERROR_PIPE_NOT_OPENED:
      return text::kReasonTransfer;
    case VELMORA_ERROR_TIMED_OUT:
      return text::kReasonTimedOut;
    case VELMORA_ERROR_REPLY_SIZE:
    case VELMORA_ERROR_SHORT_DATA:
      return text::kReasonBadPicture;
    case VELMORA_ERROR_OUT_OF_MEMORY:
      return text::kReasonOutOfMemory;
    case VELMORA_ERROR_NO_CARD:
    case VELMORA_ERROR_RESULT_TOO_LARGE:
      return text::kReasonNoCardInPicture;
    case VELMORA_ERROR_FILE_NOT_WRITTEN:
      return text::kReasonFileNotWritten;
    default:
      return text::kReasonOther;
  }
}

std::string WithReason(const std::string& message, int velmoraError) {
  const std::string reason = velmoraError < 0 ? std::string() : ReasonText(velmoraError);
  return reason.empty() ? message : message + " " + reason;
}

std::string WithReason(const std::string& message, const devicebinding::DeviceFunctions& device) {
  int code = -1;
  std::string ignored;
  if (!devicebinding::ReadDeviceLastError(device, &code, &ignored)) code = -1;
  return WithReason(message, code);
}

}  // namespace demo
