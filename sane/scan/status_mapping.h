// What went wrong in an exchange with the unit, and the SANE status that
// a frontend is given for it. The unit's latest status speaks first: a
// jammed card or a raised cover is reported as such whatever step failed.
//
//   cancelled by sane_cancel                          CANCELLED
//   a buffer could not be allocated                   NO_MEM
//   the latest status shows a jammed card             JAMMED
//   the latest status shows the scan cover raised     COVER_OPEN
//   the unit is not idle before the picture query     DEVICE_BUSY
//   no card: the query's ready bit never came         NO_DOCS
//   a picture request's ready bit never came, a
//   transfer failed, a reply no picture can have,
//   the unit in its error state, or no card found
//   in the picture                                    IO_ERROR
#pragma once

#include <sane/sane.h>

#include "VelmoraDll.h"

namespace velmora_sane {

enum class ScanFailure {
  kNone,
  kCancelled,
  kOutOfMemory,
  kStatusUnread,     // the status read before the query delivered nothing
  kNotIdle,          // the status before the query: not idle, or a flag that stops a scan
  kNoCard,           // the picture query's ready bit never came
  kPictureNotReady,  // a picture request's ready bit never came
  kUnitError,        // the unit is in its error state before a picture request
  kTransfer,         // a command, status read, reply or data read failed
  kUnusableReply,    // a picture reply with width or height 0
  kNotPrepared,      // no card found in the picture, or an image library failed
};

SANE_Status MapScanFailure(ScanFailure failure, const DeviceStatus& latestStatus);

// A few words for the debug log.
const char* DescribeScanFailure(ScanFailure failure);

}  // namespace velmora_sane
