// The status mapping: the library's code at each step of a card with the
// unit's latest status (a jammed card and a raised cover first), and the
// codes of a failed open.
#include <gtest/gtest.h>

#include "scan/status_mapping.h"

namespace {

using velmora_sane::MapOpenFailure;
using velmora_sane::MapScanOutcome;
using velmora_sane::ScanOutcome;
using velmora_sane::ScanStep;

DeviceStatus Status(int state, bool jam, bool cover) {
  DeviceStatus status{};
  status.state = state;
  status.cardJam = jam ? 1 : 0;
  status.coverRaised = cover ? 1 : 0;
  status.headRaised = 1;  // flags that stop no scan change nothing
  status.paperOut = 1;
  return status;
}

TEST(StatusMappingTest, MapsEachCodeAtItsStepWithTheLatestStatus) {
  struct Case {
    ScanOutcome outcome;
    DeviceStatus status;
    SANE_Status expected;
  };
  const DeviceStatus idle = Status(0, false, false);
  const auto at = [](ScanStep step, int code) { return ScanOutcome::Failed(step, code); };
  const Case cases[] = {
      {ScanOutcome::Done(), Status(0, true, true), SANE_STATUS_GOOD},
      {ScanOutcome::Cancelled(), Status(0, true, false), SANE_STATUS_CANCELLED},
      {at(ScanStep::kSide, VELMORA_ERROR_OUT_OF_MEMORY), Status(0, true, false), SANE_STATUS_NO_MEM},
      {at(ScanStep::kPreparation, VELMORA_ERROR_OUT_OF_MEMORY), idle, SANE_STATUS_NO_MEM},
      {at(ScanStep::kStatus, VELMORA_ERROR_NOT_IDLE), Status(32, false, false), SANE_STATUS_DEVICE_BUSY},
      {at(ScanStep::kStatus, VELMORA_ERROR_NOT_IDLE), Status(240, false, false), SANE_STATUS_DEVICE_BUSY},
      {at(ScanStep::kStatus, VELMORA_ERROR_NOT_IDLE), Status(0, true, false), SANE_STATUS_JAMMED},
      {at(ScanStep::kStatus, VELMORA_ERROR_NOT_IDLE), Status(32, false, true), SANE_STATUS_COVER_OPEN},
      {at(ScanStep::kStatus, VELMORA_ERROR_NOT_IDLE), Status(0, true, true), SANE_STATUS_JAMMED},
      {at(ScanStep::kStatus, VELMORA_ERROR_TRANSFER), idle, SANE_STATUS_IO_ERROR},
      {at(ScanStep::kCardQuery, VELMORA_ERROR_NOT_READY), idle, SANE_STATUS_NO_DOCS},
      {at(ScanStep::kCardQuery, VELMORA_ERROR_NOT_READY), Status(0, false, true), SANE_STATUS_COVER_OPEN},
      // The status read of the wait fails: a transfer, not an empty unit.
      {at(ScanStep::kCardQuery, VELMORA_ERROR_TRANSFER), idle, SANE_STATUS_IO_ERROR},
      {at(ScanStep::kSide, VELMORA_ERROR_NOT_READY), idle, SANE_STATUS_IO_ERROR},
      {at(ScanStep::kSide, VELMORA_ERROR_NOT_READY), Status(0, true, false), SANE_STATUS_JAMMED},
      // The error state in the middle of a card: the card is lost, the unit is not busy.
      {at(ScanStep::kSide, VELMORA_ERROR_NOT_IDLE), Status(240, false, false), SANE_STATUS_IO_ERROR},
      {at(ScanStep::kSide, VELMORA_ERROR_TRANSFER), idle, SANE_STATUS_IO_ERROR},
      {at(ScanStep::kSide, VELMORA_ERROR_TIMED_OUT), idle, SANE_STATUS_IO_ERROR},
      {at(ScanStep::kSide, VELMORA_ERROR_REPLY_SIZE), idle, SANE_STATUS_IO_ERROR},
      {at(ScanStep::kSide, VELMORA_ERROR_SHORT_DATA), idle, SANE_STATUS_IO_ERROR},
      {at(ScanStep::kPreparation, VELMORA_ERROR_NO_CARD), idle, SANE_STATUS_IO_ERROR},
      {at(ScanStep::kPreparation, VELMORA_ERROR_SCALING_FAILED), idle, SANE_STATUS_NO_MEM},
      {at(ScanStep::kPreparation, VELMORA_ERROR_RESULT_TOO_LARGE), idle, SANE_STATUS_IO_ERROR},
      {at(ScanStep::kPreparation, VELMORA_OK), idle, SANE_STATUS_IO_ERROR},  // no reason noted
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapScanOutcome(c.outcome, c.status), c.expected)
        << velmora_sane::DescribeScanStep(c.outcome.step) << ", code " << c.outcome.code;
  }
}

TEST(StatusMappingTest, MapsTheCodesOfAFailedOpen) {
  struct Case {
    int code;
    SANE_Status expected;
  };
  for (const Case& c :
       {Case{VELMORA_ERROR_UNIT_BUSY, SANE_STATUS_DEVICE_BUSY},
        Case{VELMORA_ERROR_NO_UNIT, SANE_STATUS_INVAL}, Case{VELMORA_ERROR_OUT_OF_MEMORY, SANE_STATUS_NO_MEM},
        Case{VELMORA_ERROR_PIPE_NOT_OPENED, SANE_STATUS_IO_ERROR},
        Case{VELMORA_ERROR_LIBRARY_MISSING, SANE_STATUS_IO_ERROR},
        Case{VELMORA_ERROR_LIBRARY_EXPORT, SANE_STATUS_IO_ERROR}}) {
    EXPECT_EQ(MapOpenFailure(c.code), c.expected) << c.code;
  }
}

}  // namespace
