// The card's exchange with the unit (see card_acquisition.h).
#include "scan/card_acquisition.h"

#include <cstdio>

#include "acquisition/picture_plan.h"
#include "acquisition/unit_exchange.h"
#include "log/backend_log.h"
#include "picture/picture_memory.h"
#include "platform/platform.h"
#include "scan/library_call.h"
#include "status/query_status.h"

namespace velmora_sane {
namespace {

// Bounds how long a cancel goes unnoticed during a pause: about one slice.
constexpr std::uint32_t kPauseSliceMilliseconds = 100;

bool Cancelled(const std::atomic<bool>& cancelRequested) { return cancelRequested.load(); }

// The pause between two ready polls, in slices: the wait ends as soon as
// a cancel arrives. The wait for a card reports each second.
class CancellablePacer final : public device::ReadyPollPacer {
 public:
  // Keeps a reference to the flag, not its value, so a cancel raised later is seen; the flag must
  // outlive the pacer.
  CancellablePacer(const std::atomic<bool>& cancelRequested, bool waitingForCard)
      : cancelRequested_(cancelRequested), waitingForCard_(waitingForCard) {}

  bool PauseAfterPoll(int pollsDone, int polls) override {
    // Logged at the failure level although nothing has failed, so that the lowest debug level
    // already shows why the scan stands still.
    if (waitingForCard_) Log(kLogFailure, "waiting for a card: %d of %d s", pollsDone, polls);
    for (std::uint32_t paused = 0; paused < device::kReadyPollPauseMilliseconds;
         paused += kPauseSliceMilliseconds) {
      if (Cancelled(cancelRequested_)) return false;
      platform::Pause(kPauseSliceMilliseconds);
    }
    // Looks once more, for a cancel that came during the last slice.
    return !Cancelled(cancelRequested_);
  }

 private:
  const std::atomic<bool>& cancelRequested_;
  const bool waitingForCard_;
};

// Takes the error code the library holds at this moment, so call it straight after the step that
// failed.
ScanOutcome FailedAt(ScanStep step) { return ScanOutcome::Failed(step, device::CallErrorCode()); }

// On failure the request's description is added to the library's error text, so the log names the
// request that could not be sent.
bool SendRequest(std::uint8_t requestCode) {
  if (device::SendPictureRequest(requestCode)) return true;
  char request[device::kRequestTextBytes];
  device::DescribeRequest(requestCode, request);
  device::AddErrorContext("sending %s", request);
  return false;
}

// A request and its ready wait; a wait ended by a cancel is a cancel.
ScanOutcome RequestAndWait(std::uint8_t requestCode, int polls, ScanStep step,
                           const std::atomic<bool>& cancelRequested, DeviceStatus* latestStatus) {
  if (!SendRequest(requestCode)) return FailedAt(step);
  // Only the card query waits for a person to insert a card; the waits for a side's picture stay
  // out of the log.
  CancellablePacer pacer(cancelRequested, step == ScanStep::kCardQuery);
  if (device::WaitForPictureReply(requestCode, polls, latestStatus, pacer)) return ScanOutcome::Done();
  // The wait returns false for a cancel and for a failure alike, and the flag tells them apart. If
  // both happen, the cancel wins and no failure is logged.
  return Cancelled(cancelRequested) ? ScanOutcome::Cancelled() : FailedAt(step);
}

// The library scans only from the idle state; the backend also refuses a
// jammed card or a raised cover before it asks for one.
bool NoteUnlessReady(const DeviceStatus& status) {
  // Both refusals record an error in the library before returning false, which is what lets the
  // caller use FailedAt. A jam or a raised cover shares the code VELMORA_ERROR_NOT_IDLE; only the
  // text lists the flags.
  if (status.state != device::kStateIdle) {
    device::NoteNotIdle(status);
    return false;
  }
  if (status.cardJam == 0 && status.coverRaised == 0) return true;
  char flags[device::kStatusFlagsTextBytes];
  device::DescribeStatusFlags(status, flags);
  device::NoteError(VELMORA_ERROR_NOT_IDLE, "the unit is idle but cannot scan: %s", flags);
  return false;
}

ScanOutcome FetchSide(std::uint8_t requestCode, const std::atomic<bool>& cancelRequested,
                      DeviceStatus* latestStatus, device::ReceivedPicture* side) {
  if (Cancelled(cancelRequested)) return ScanOutcome::Cancelled();
  // Judges by the status left from the previous wait, without asking the unit again, so nothing is
  // sent to a unit already known to be in error.
  if (latestStatus->state == device::kStateError) {
    device::NoteNotIdle(*latestStatus);
    return FailedAt(ScanStep::kSide);
  }
  const ScanOutcome wait = RequestAndWait(requestCode, device::kPictureRequestReadyPolls, ScanStep::kSide,
                                          cancelRequested, latestStatus);
  if (wait.end != ScanEnd::kDone) return wait;
  // The reply has to be read before the data: its width and height tell ReceivePicture what to
  // expect.
  device::PictureReply reply{};
  if (!device::ReadPictureReply(requestCode, &reply)) return FailedAt(ScanStep::kSide);
  Log(kLogStep, "request %d: picture of %d x %d", requestCode, reply.width, reply.height);
  if (!device::ReceivePicture(requestCode, reply.width, reply.height, side)) return FailedAt(ScanStep::kSide);
  return ScanOutcome::Done();
}

ScanOutcome ExchangeWithUnit(const std::atomic<bool>& cancelRequested, CardPictures* card,
                             DeviceStatus* latestStatus) {
  // The order matters: the status is judged only if the query succeeded. Either way the library
  // holds the reason when FailedAt reads it.
  if (!device::QueryStatusLocked(latestStatus) || !NoteUnlessReady(*latestStatus)) {
    return FailedAt(ScanStep::kStatus);
  }
  if (Cancelled(cancelRequested)) return ScanOutcome::Cancelled();

  const ScanOutcome wait = RequestAndWait(device::kPictureQueryRequest, device::kPictureQueryReadyPolls,
                                          ScanStep::kCardQuery, cancelRequested, latestStatus);
  if (wait.end != ScanEnd::kDone) return wait;
  device::PictureReply query{};
  if (!device::ReadPictureReply(device::kPictureQueryRequest, &query)) return FailedAt(ScanStep::kCardQuery);
  const device::PicturePlan plan = device::PlanPictures(query.sideCode);
  // Set before any side is fetched, so the count is still known if a side fails. It is also the
  // bound of the loop below and must not exceed kMaxSides, the length of card->sides.
  card->sideCount = plan.pictureCount;
  Log(kLogStep, "side code %d: %d side(s)", query.sideCode, plan.pictureCount);

  for (int side = 0; side < plan.pictureCount; ++side) {
    const ScanOutcome fetched =
        FetchSide(plan.requestCodes[side], cancelRequested, latestStatus, &card->sides[side]);
    // The first side that fails or is cancelled ends the card; a side already received is released
    // by AcquireCard, so a card is never handed over in part.
    if (fetched.end != ScanEnd::kDone) return fetched;
  }
  return ScanOutcome::Done();
}

}  // namespace

// Goes through both buffers whatever sideCount says, and leaves sideCount alone, since AcquireCard
// reports it after a failure. It runs repeatedly on the same buffers, for example after a failed
// scan and again in the destructor.
void CardPictures::Release() {
  for (device::ReceivedPicture& side : sides) device::ReleaseReceivedPicture(&side);
}

ScanOutcome AcquireCard(const std::atomic<bool>& cancelRequested, CardPictures* card,
                        DeviceStatus* latestStatus) {
  // Clears what a previous card left, so the same CardPictures can be used for one card after
  // another.
  card->Release();
  card->sideCount = 0;
  *latestStatus = DeviceStatus{};
  LibraryCall call;
  const ScanOutcome outcome = ExchangeWithUnit(cancelRequested, card, latestStatus);
  // Covers a cancel as well as a failure; after either, no picture data remains.
  if (outcome.end != ScanEnd::kDone) card->Release();
  if (outcome.end == ScanEnd::kCancelled) Log(kLogStep, "scan cancelled");
  // A cancel is not an error and skips this, so the library's failure text is logged only for real
  // failures.
  if (outcome.end == ScanEnd::kFailed) {
    char what[96];
    std::snprintf(what, sizeof what, "scan failed at %s", DescribeScanStep(outcome.step));
    call.LogFailure(what);
  }
  return outcome;
}

}  // namespace velmora_sane
