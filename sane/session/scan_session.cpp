// The open unit and its batches (see scan_session.h).
#include "session/scan_session.h"

#include <algorithm>
#include <cstdio>

#include "binding/image_libraries.h"
#include "log/backend_log.h"
#include "scan/library_call.h"
#include "status/query_status.h"
#include "transport/transport.h"

namespace velmora_sane {
namespace {

// The port as CloseUSBPort leaves it, whatever a step reports: the unit
// must never stay held once the handle is gone. Both steps run even when
// the first fails; the first reason noted is kept.
bool ClosePort() {
  // The reason is saved between the two steps because the second may overwrite callError. It is
  // put back only when the release failed; if just the handles fail to close, their own reason
  // stands.
  const bool released = device::ReleaseImageLibraries();
  const device::LastError reason = device::deviceState.callError;
  const bool closed = device::CloseDeviceHandles();
  if (!released) device::deviceState.callError = reason;
  return released && closed;
}

// Binds the image libraries and opens the unit's device and pipes, as
// OpenUSBPort does; on failure nothing stays held and the reason is the
// open's, whatever the tidying up says.
bool OpenPort(char deviceCharacter) {
  // The && keeps the order: no device is opened unless the image libraries are bound. A failure of
  // either half falls through to the tidying up.
  if (device::BindImageLibraries() && device::OpenDeviceHandlesUnder(deviceCharacter)) return true;
  const device::LastError reason = device::deviceState.callError;
  ClosePort();
  device::deviceState.callError = reason;
  return false;
}

}  // namespace

// The inner block limits the LibraryCall to the opening, so the library's lock is free again
// before the session exists. On failure *session is left untouched.
SANE_Status ScanSession::Open(char deviceCharacter, std::unique_ptr<ScanSession>* session) {
  {
    LibraryCall call;
    if (!OpenPort(deviceCharacter)) {
      char what[48];
      std::snprintf(what, sizeof what, "opening unit '%c' failed", deviceCharacter);
      call.LogFailure(what);
      // The code is read while call still holds the lock, before another sequence can replace it.
      return MapOpenFailure(call.Code());
    }
  }
  session->reset(new ScanSession(deviceCharacter));
  // Not fatal: the unit stays open, and SetIoMode and GetSelectFd answer UNSUPPORTED where they
  // need the descriptor.
  if (!(*session)->ready_.Open()) Log(kLogFailure, "no select descriptor: non-blocking reads are refused");
  Log(kLogStep, "unit '%c' open", deviceCharacter);
  return SANE_STATUS_GOOD;
}

// The session's lock is taken before the library's, the same order as in ReadStatus under
// ControlOption; reversing it in one place could deadlock.
ScanSession::~ScanSession() {
  std::lock_guard<std::mutex> guard(lock_);
  EndBatch();
  LibraryCall call;
  if (ClosePort()) {
    Log(kLogStep, "unit '%c' closed", deviceCharacter_);
  } else {
    call.LogFailure("closing the unit failed");
  }
}

const SANE_Option_Descriptor* ScanSession::OptionDescriptor(SANE_Int index) {
  std::lock_guard<std::mutex> guard(lock_);
  return options_.Descriptor(index);
}

SANE_Status ScanSession::ControlOption(SANE_Int index, SANE_Action action, void* value, SANE_Int* info) {
  std::lock_guard<std::mutex> guard(lock_);
  // *this is passed as the StatusSource, through which the options can reach ReadStatus while
  // lock_ is held.
  return options_.Control(index, action, value, info, *this);
}

// Must not take lock_: the caller already has it and std::mutex is not recursive.
bool ScanSession::ReadStatus(DeviceStatus* status) {
  LibraryCall call;
  if (device::QueryStatusLocked(status)) return true;
  call.LogFailure("reading a sensor failed");
  return false;
}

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
    // With two sides, frameSide_ 0 gives next 1 and a second frame; the start after that gives
    // next 2, which ends the batch.
    const int next = frameSide_ + 1;
    if (next < card_.sideCount) return BeginFrame(next);
    EndBatch();
    return SANE_STATUS_NO_DOCS;
  }
  batchSettings_ = options_.Settings();
  // The wait for the unit happens with lock_ held, so other calls block meanwhile; the flag is
  // passed along because Cancel can still set it.
  const ScanOutcome outcome = AcquireCard(cancelRequested_, &card_, &latestStatus_);
  // Done before the outcome is looked at, since EndBatchWith sets sideCount to 0.
  if (card_.sideCount > 0) options_.SetReportedSides(card_.sideCount);
  if (outcome.end != ScanEnd::kDone) return EndBatchWith(outcome);
  return BeginFrame(0);
}

SANE_Status ScanSession::BeginFrame(int side) {
  frameSide_ = side;
  delivered_ = 0;
  ScanOutcome outcome = MakeCardFrame(&card_.sides[side], batchSettings_, &frame_);
  // Catches a cancel that came during the preparation. A failure keeps its own outcome, and the
  // flag is only read here, for the next Start to clear.
  if (outcome.end == ScanEnd::kDone && cancelRequested_.load()) outcome = ScanOutcome::Cancelled();
  if (outcome.end != ScanEnd::kDone) {
    Log(kLogFailure, "side %d: no frame", side);
    return EndBatchWith(outcome);
  }
  Log(kLogStep, "side %d: frame of %d x %d", side, frame_.width, frame_.height);
  ready_.Raise();
  return SANE_STATUS_GOOD;
}

SANE_Status ScanSession::EndBatchWith(const ScanOutcome& outcome) {
  // The mapping can follow the clearing because EndBatch leaves latestStatus_ alone.
  EndBatch();
  const SANE_Status status = MapScanOutcome(outcome, latestStatus_);
  Log(kLogFailure, "sane_start: %s", SaneStatusText(status));
  return status;
}

// frame_ is reset together with card_, whose buffers its rows may point into. cancelRequested_ is
// left as it is, so that Read goes on answering CANCELLED until the next Start.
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
  // The end of a frame does not end the batch: frameSide_ stays, and the next Start goes on from
  // it. A frame of 600000 bytes read 32768 at a time takes 18 full reads and one of 10176, then
  // gives EOF.
  if (remaining == 0) return SANE_STATUS_EOF;
  // Bounded by maxLength, so the count fits SANE_Int; a maxLength of 0 copies nothing and still
  // returns GOOD.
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
  // No mode is stored; the call only checks whether the request can be met.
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
