// The open unit and its batches (see scan_session.h).
#include "session/scan_session.h"

#include <algorithm>

#include "binding/image_libraries.h"
#include "devices/device_list.h"
#include "log/backend_log.h"
#include "status/query_status.h"
#include "transport/transport.h"

namespace velmora_sane {
namespace {

// The port as CloseUSBPort leaves it, whatever a step reports: the unit
// must never stay held once the handle is gone.
void ClosePort() {
  device::ReleaseImageLibraries();
  device::CloseDeviceHandles();
}

}  // namespace

SANE_Status ScanSession::Open(char deviceCharacter, std::unique_ptr<ScanSession>* session) {
  if (!device::BindImageLibraries()) {
    Log(kLogFailure, "the image libraries (libScalio.so, libCarvell.so) cannot be loaded");
    return SANE_STATUS_IO_ERROR;
  }
  if (!device::OpenDeviceHandlesUnder(deviceCharacter)) {
    ClosePort();
    switch (ProbeUnit(deviceCharacter)) {
      case UnitPresence::kHeldElsewhere:
        return SANE_STATUS_DEVICE_BUSY;
      case UnitPresence::kAbsent:
        return SANE_STATUS_INVAL;
      case UnitPresence::kFree:
        return SANE_STATUS_IO_ERROR;
    }
  }
  session->reset(new ScanSession(deviceCharacter));
  if (!(*session)->ready_.Open()) Log(kLogFailure, "no select descriptor: non-blocking reads are refused");
  Log(kLogStep, "unit '%c' open", deviceCharacter);
  return SANE_STATUS_GOOD;
}

ScanSession::~ScanSession() {
  std::lock_guard<std::mutex> guard(lock_);
  EndBatch();
  ClosePort();
  Log(kLogStep, "unit '%c' closed", deviceCharacter_);
}

const SANE_Option_Descriptor* ScanSession::OptionDescriptor(SANE_Int index) {
  std::lock_guard<std::mutex> guard(lock_);
  return options_.Descriptor(index);
}

SANE_Status ScanSession::ControlOption(SANE_Int index, SANE_Action action, void* value, SANE_Int* info) {
  std::lock_guard<std::mutex> guard(lock_);
  return options_.Control(index, action, value, info, *this);
}

bool ScanSession::ReadStatus(DeviceStatus* status) { return device::QueryStatusLocked(status); }

SANE_Status ScanSession::GetParameters(SANE_Parameters* parameters) {
  if (parameters == nullptr) return SANE_STATUS_INVAL;
  std::lock_guard<std::mutex> guard(lock_);
  *parameters = InFrame() ? FrameParameters(frame_) : EstimatedParameters(options_.Resolution());
  return SANE_STATUS_GOOD;
}

SANE_Status ScanSession::Start() {
  std::lock_guard<std::mutex> guard(lock_);
  // A cancel since the last start ended that batch.
  if (cancelRequested_.exchange(false)) EndBatch();
  if (InFrame()) {
    const int next = frameSide_ + 1;
    if (next < card_.sideCount) return BeginFrame(next);
    EndBatch();
    return SANE_STATUS_NO_DOCS;
  }
  batchSettings_ = options_.Settings();
  const ScanFailure failure = AcquireCard(cancelRequested_, &card_, &latestStatus_);
  if (card_.sideCount > 0) options_.SetReportedSides(card_.sideCount);
  if (failure != ScanFailure::kNone) {
    EndBatch();
    return MapScanFailure(failure, latestStatus_);
  }
  return BeginFrame(0);
}

SANE_Status ScanSession::BeginFrame(int side) {
  frameSide_ = side;
  delivered_ = 0;
  ScanFailure failure = MakeCardFrame(&card_.sides[side], batchSettings_, &frame_);
  if (failure == ScanFailure::kNone && cancelRequested_.load()) failure = ScanFailure::kCancelled;
  if (failure != ScanFailure::kNone) {
    Log(kLogFailure, "side %d: %s", side, DescribeScanFailure(failure));
    EndBatch();
    return MapScanFailure(failure, latestStatus_);
  }
  Log(kLogStep, "side %d: frame of %d x %d", side, frame_.width, frame_.height);
  ready_.Raise();
  return SANE_STATUS_GOOD;
}

void ScanSession::EndBatch() {
  card_.Release();
  card_.sideCount = 0;
  frameSide_ = -1;
  frame_ = CardFrame{};
  delivered_ = 0;
  ready_.Lower();
}

SANE_Status ScanSession::Read(SANE_Byte* data, SANE_Int maxLength, SANE_Int* length) {
  if (length != nullptr) *length = 0;
  if (data == nullptr || length == nullptr || maxLength < 0) return SANE_STATUS_INVAL;
  std::lock_guard<std::mutex> guard(lock_);
  if (cancelRequested_.load()) {
    EndBatch();
    return SANE_STATUS_CANCELLED;
  }
  if (!InFrame()) return SANE_STATUS_INVAL;
  const std::uint64_t remaining = frame_.ByteCount() - delivered_;
  if (remaining == 0) return SANE_STATUS_EOF;
  const std::size_t count =
      static_cast<std::size_t>(std::min<std::uint64_t>(remaining, std::uint64_t(maxLength)));
  CopyFrameBytes(frame_, delivered_, data, count);
  delivered_ += count;
  *length = static_cast<SANE_Int>(count);
  if (delivered_ == frame_.ByteCount()) ready_.Lower();
  return SANE_STATUS_GOOD;
}

SANE_Status ScanSession::SetIoMode(SANE_Bool nonBlocking) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!InFrame() || (nonBlocking != SANE_TRUE && nonBlocking != SANE_FALSE)) return SANE_STATUS_INVAL;
  if (nonBlocking == SANE_TRUE && ready_.Descriptor() < 0) return SANE_STATUS_UNSUPPORTED;
  return SANE_STATUS_GOOD;
}

SANE_Status ScanSession::GetSelectFd(SANE_Int* descriptor) {
  if (descriptor == nullptr) return SANE_STATUS_INVAL;
  std::lock_guard<std::mutex> guard(lock_);
  if (!InFrame()) return SANE_STATUS_INVAL;
  if (ready_.Descriptor() < 0) return SANE_STATUS_UNSUPPORTED;
  *descriptor = ready_.Descriptor();
  return SANE_STATUS_GOOD;
}

}  // namespace velmora_sane
