// What went wrong in an exchange with the unit, and the SANE status that
// a frontend is given for it.
//
// The device library's steps note why they fail (a VelmoraError code and a
// line of text, state/last_error.h); the backend adds the step of the card
// it was at, because one code means different things at different steps:
// a ready bit that never rises is "no card" for the picture query but a
// lost picture for a side's request, and a unit that is not idle is busy
// before the query but has failed in the middle of a card. The unit's
// latest status speaks first: a jammed card or a raised cover is reported
// as such whatever step failed.
//
//   sane_start and sane_read
//   cancelled by sane_cancel                           CANCELLED
//   OUT_OF_MEMORY, at any step; SCALING_FAILED         NO_MEM
//   the latest status shows a jammed card              JAMMED
//   the latest status shows the scan cover raised      COVER_OPEN
//   NOT_IDLE before the picture query                  DEVICE_BUSY
//   NOT_READY at the picture query: no card            NO_DOCS
//   every other code at any step: NOT_READY at a
//   side's request, NOT_IDLE (the error state) before
//   a side, TRANSFER, TIMED_OUT, REPLY_SIZE,
//   SHORT_DATA, NO_CARD, RESULT_TOO_LARGE, ...         IO_ERROR
//
//   sane_open
//   UNIT_BUSY: another program holds the unit          DEVICE_BUSY
//   NO_UNIT: no unit answers under the name            INVAL
//   OUT_OF_MEMORY                                      NO_MEM
//   PIPE_NOT_OPENED, LIBRARY_MISSING, LIBRARY_EXPORT
//   and every other code                               IO_ERROR
//
// SCALING_FAILED is a lack of memory: the library gives Scalio only
// records it built and checked itself, which Scalio refuses only when it
// cannot allocate its own buffers.
//
// NO_CARD (no card found in a received picture) stays an I/O error, not
// NO_DOCS: frontends end a batch at NO_DOCS as if it were complete, so a
// side that could not be prepared would be lost without a word.
#pragma once

#include <sane/sane.h>

#include "VelmoraDll.h"

namespace velmora_sane {

// The steps of one card, in their order.
enum class ScanStep {
  kStatus,       // the status read and the idle check before the picture query
  kCardQuery,    // the picture query: the wait for a card and its reply
  kSide,         // a side: the unit's state, the request, its wait, reply and data
  kPreparation,  // a received side made into its frame (deskew on)
};

enum class ScanEnd { kDone, kCancelled, kFailed };

struct ScanOutcome {
  ScanEnd end = ScanEnd::kDone;
  ScanStep step = ScanStep::kStatus;  // kFailed: the step that failed
  int code = VELMORA_OK;              // kFailed: the library's reason, a VelmoraError

  static ScanOutcome Done() { return ScanOutcome{}; }
  static ScanOutcome Cancelled() { return ScanOutcome{ScanEnd::kCancelled, ScanStep::kStatus, VELMORA_OK}; }
  static ScanOutcome Failed(ScanStep step, int code) { return ScanOutcome{ScanEnd::kFailed, step, code}; }
};

SANE_Status MapScanOutcome(const ScanOutcome& outcome, const DeviceStatus& latestStatus);
SANE_Status MapOpenFailure(int velmoraError);

// The standard's words for a status ("Document feeder out of documents"):
// sane_strstatus, and the debug log.
const char* SaneStatusText(SANE_Status status);

// The step in a few words, for the debug log.
const char* DescribeScanStep(ScanStep step);

}  // namespace velmora_sane
