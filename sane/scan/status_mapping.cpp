// The status mapping (see status_mapping.h).
#include "scan/status_mapping.h"

namespace velmora_sane {

// The tests run from the top and the first match wins, so their order is the rule. NOT_READY at
// kCardQuery with coverRaised set gives COVER_OPEN; NO_DOCS needs both sensors clear. A failure
// that matches nothing, even one with code VELMORA_OK, ends as IO_ERROR.
SANE_Status MapScanOutcome(const ScanOutcome& outcome, const DeviceStatus& latestStatus) {
  switch (outcome.end) {
    case ScanEnd::kDone:
      return SANE_STATUS_GOOD;
    case ScanEnd::kCancelled:
      return SANE_STATUS_CANCELLED;
    case ScanEnd::kFailed:
      break;
  }
  // Tested ahead of the sensors, because a raised cover in latestStatus would otherwise hide the
  // shortage of memory.
  if (outcome.code == VELMORA_ERROR_OUT_OF_MEMORY || outcome.code == VELMORA_ERROR_SCALING_FAILED) {
    return SANE_STATUS_NO_MEM;
  }
  if (latestStatus.cardJam != 0) return SANE_STATUS_JAMMED;
  if (latestStatus.coverRaised != 0) return SANE_STATUS_COVER_OPEN;
  // The step is part of the test: the same code at kSide falls through to IO_ERROR.
  if (outcome.code == VELMORA_ERROR_NOT_IDLE && outcome.step == ScanStep::kStatus) {
    return SANE_STATUS_DEVICE_BUSY;
  }
  if (outcome.code == VELMORA_ERROR_NOT_READY && outcome.step == ScanStep::kCardQuery) {
    return SANE_STATUS_NO_DOCS;
  }
  return SANE_STATUS_IO_ERROR;
}

// Takes the code alone, since no batch and no unit status exist yet. The default also catches
// VELMORA_OK, so an open that failed without a noted reason is still an error.
SANE_Status MapOpenFailure(int velmoraError) {
  switch (velmoraError) {
    case VELMORA_ERROR_UNIT_BUSY:
      return SANE_STATUS_DEVICE_BUSY;
    case VELMORA_ERROR_NO_UNIT:
      return SANE_STATUS_INVAL;
    case VELMORA_ERROR_OUT_OF_MEMORY:
      return SANE_STATUS_NO_MEM;
    default:
      return SANE_STATUS_IO_ERROR;
  }
}

// Returns string literals, which stay valid for the whole run and must not be freed or written to.
const char* SaneStatusText(SANE_Status status) {
  switch (status) {
    case SANE_STATUS_GOOD:
      return "Success";
    case SANE_STATUS_UNSUPPORTED:
      return "Operation not supported";
    case SANE_STATUS_CANCELLED:
      return "Operation was cancelled";
    case SANE_STATUS_DEVICE_BUSY:
      return "Device busy";
    case SANE_STATUS_INVAL:
      return "Invalid argument";
    case SANE_STATUS_EOF:
      return "End of file reached";
    case SANE_STATUS_JAMMED:
      return "Document feeder jammed";
    case SANE_STATUS_NO_DOCS:
      return "Document feeder out of documents";
    case SANE_STATUS_COVER_OPEN:
      return "Scanner cover is open";
    case SANE_STATUS_IO_ERROR:
      return "Error during device I/O";
    case SANE_STATUS_NO_MEM:
      return "Out of memory";
    case SANE_STATUS_ACCESS_DENIED:
      return "Access to resource has been denied";
  }
  // Reached by a value outside the cases above; without a default label a compiler can warn when
  // an enumerator has no case.
  return "Unknown SANE status code";
}

const char* DescribeScanStep(ScanStep step) {
  switch (step) {
    case ScanStep::kStatus:
      return "the status before the picture query";
    case ScanStep::kCardQuery:
      return "the picture query";
    case ScanStep::kSide:
      return "a side's picture";
    case ScanStep::kPreparation:
      return "preparing a side";
  }
  return "unknown step";
}

}  // namespace velmora_sane
