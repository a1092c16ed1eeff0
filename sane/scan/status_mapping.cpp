// The status mapping (see status_mapping.h).
#include "scan/status_mapping.h"

namespace velmora_sane {

SANE_Status MapScanFailure(ScanFailure failure, const DeviceStatus& latestStatus) {
  switch (failure) {
    case ScanFailure::kNone:
      return SANE_STATUS_GOOD;
    case ScanFailure::kCancelled:
      return SANE_STATUS_CANCELLED;
    case ScanFailure::kOutOfMemory:
      return SANE_STATUS_NO_MEM;
    default:
      break;
  }
  if (latestStatus.cardJam != 0) return SANE_STATUS_JAMMED;
  if (latestStatus.coverRaised != 0) return SANE_STATUS_COVER_OPEN;
  switch (failure) {
    case ScanFailure::kNotIdle:
      return SANE_STATUS_DEVICE_BUSY;
    case ScanFailure::kNoCard:
      return SANE_STATUS_NO_DOCS;
    default:
      return SANE_STATUS_IO_ERROR;
  }
}

const char* DescribeScanFailure(ScanFailure failure) {
  switch (failure) {
    case ScanFailure::kNone:
      return "none";
    case ScanFailure::kCancelled:
      return "cancelled";
    case ScanFailure::kOutOfMemory:
      return "out of memory";
    case ScanFailure::kStatusUnread:
      return "the unit's status could not be read";
    case ScanFailure::kNotIdle:
      return "the unit is not idle";
    case ScanFailure::kNoCard:
      return "no card: the picture query was not answered";
    case ScanFailure::kPictureNotReady:
      return "a picture request was not answered";
    case ScanFailure::kUnitError:
      return "the unit is in its error state";
    case ScanFailure::kTransfer:
      return "a transfer with the unit failed";
    case ScanFailure::kUnusableReply:
      return "the unit described a picture of width or height 0";
    case ScanFailure::kNotPrepared:
      return "no card was found in the picture";
  }
  return "unknown";
}

}  // namespace velmora_sane
