// The status mapping: each failure with the unit's latest status, the
// jammed card and the raised cover first.
#include <gtest/gtest.h>

#include "scan/status_mapping.h"

namespace {

using velmora_sane::MapScanFailure;
using velmora_sane::ScanFailure;

DeviceStatus Status(int state, bool jam, bool cover) {
  DeviceStatus status{};
  status.state = state;
  status.cardJam = jam ? 1 : 0;
  status.coverRaised = cover ? 1 : 0;
  status.headRaised = 1;  // flags that stop no scan change nothing
  status.paperOut = 1;
  return status;
}

TEST(StatusMappingTest, MapsEachFailureWithTheLatestStatus) {
  struct Case {
    ScanFailure failure;
    DeviceStatus status;
    SANE_Status expected;
  };
  const DeviceStatus idle = Status(0, false, false);
  const Case cases[] = {
      {ScanFailure::kNone, Status(0, true, true), SANE_STATUS_GOOD},
      {ScanFailure::kCancelled, Status(0, true, false), SANE_STATUS_CANCELLED},
      {ScanFailure::kOutOfMemory, Status(0, true, false), SANE_STATUS_NO_MEM},
      {ScanFailure::kNotIdle, Status(32, false, false), SANE_STATUS_DEVICE_BUSY},
      {ScanFailure::kNotIdle, Status(240, false, false), SANE_STATUS_DEVICE_BUSY},
      {ScanFailure::kNotIdle, Status(0, true, false), SANE_STATUS_JAMMED},
      {ScanFailure::kNotIdle, Status(32, false, true), SANE_STATUS_COVER_OPEN},
      {ScanFailure::kNotIdle, Status(0, true, true), SANE_STATUS_JAMMED},
      {ScanFailure::kNoCard, idle, SANE_STATUS_NO_DOCS},
      {ScanFailure::kNoCard, Status(0, false, true), SANE_STATUS_COVER_OPEN},
      {ScanFailure::kPictureNotReady, idle, SANE_STATUS_IO_ERROR},
      {ScanFailure::kPictureNotReady, Status(0, true, false), SANE_STATUS_JAMMED},
      {ScanFailure::kStatusUnread, idle, SANE_STATUS_IO_ERROR},
      {ScanFailure::kUnitError, Status(240, false, false), SANE_STATUS_IO_ERROR},
      {ScanFailure::kTransfer, idle, SANE_STATUS_IO_ERROR},
      {ScanFailure::kUnusableReply, idle, SANE_STATUS_IO_ERROR},
      {ScanFailure::kNotPrepared, idle, SANE_STATUS_IO_ERROR},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapScanFailure(c.failure, c.status), c.expected)
        << velmora_sane::DescribeScanFailure(c.failure);
  }
}

}  // namespace
