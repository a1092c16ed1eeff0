// The card's exchange with the unit (see card_acquisition.h).
#include "scan/card_acquisition.h"

#include "acquisition/picture_plan.h"
#include "acquisition/unit_exchange.h"
#include "log/backend_log.h"
#include "picture/picture_memory.h"
#include "platform/platform.h"
#include "state/device_state.h"
#include "status/query_status.h"

namespace velmora_sane {
namespace {

constexpr std::uint32_t kPauseSliceMilliseconds = 100;

bool Cancelled(const std::atomic<bool>& cancelRequested) { return cancelRequested.load(); }

// The pause between two ready polls; false as soon as a cancel arrives.
bool PauseUnlessCancelled(const std::atomic<bool>& cancelRequested) {
  for (std::uint32_t paused = 0; paused < device::kReadyPollPauseMilliseconds;
       paused += kPauseSliceMilliseconds) {
    if (Cancelled(cancelRequested)) return false;
    platform::Pause(kPauseSliceMilliseconds);
  }
  return !Cancelled(cancelRequested);
}

// A ready wait of up to `polls` polls, the pause after every poll without
// the bit as in the library's own wait.
ScanFailure WaitForReady(int polls, ScanFailure notReady, const std::atomic<bool>& cancelRequested,
                         DeviceStatus* latestStatus) {
  for (int poll = 1; poll <= polls; ++poll) {
    switch (device::PollPictureReply(latestStatus)) {
      case device::ReadyPoll::kReady:
        return ScanFailure::kNone;
      case device::ReadyPoll::kReadFailed:
        return ScanFailure::kTransfer;
      case device::ReadyPoll::kNotReady:
        break;
    }
    if (notReady == ScanFailure::kNoCard) Log(kLogFailure, "waiting for a card: %d of %d s", poll, polls);
    if (!PauseUnlessCancelled(cancelRequested)) return ScanFailure::kCancelled;
  }
  return notReady;
}

ScanFailure FetchSide(std::uint8_t requestCode, const std::atomic<bool>& cancelRequested,
                      DeviceStatus* latestStatus, device::ReceivedPicture* side) {
  if (Cancelled(cancelRequested)) return ScanFailure::kCancelled;
  if (latestStatus->state == device::kStateError) return ScanFailure::kUnitError;
  if (!device::SendPictureRequest(requestCode)) return ScanFailure::kTransfer;
  const ScanFailure wait = WaitForReady(device::kPictureRequestReadyPolls, ScanFailure::kPictureNotReady,
                                        cancelRequested, latestStatus);
  if (wait != ScanFailure::kNone) return wait;
  device::PictureReply reply{};
  if (!device::ReadPictureReply(&reply)) return ScanFailure::kTransfer;
  if (reply.width == 0 || reply.height == 0) return ScanFailure::kUnusableReply;
  Log(kLogStep, "request %d: picture of %d x %d", requestCode, reply.width, reply.height);
  const std::int64_t refusedBefore = device::deviceState.pictureAllocationsRefused;
  if (device::ReceivePicture(reply.width, reply.height, side)) return ScanFailure::kNone;
  return device::deviceState.pictureAllocationsRefused != refusedBefore ? ScanFailure::kOutOfMemory
                                                                        : ScanFailure::kTransfer;
}

ScanFailure ExchangeWithUnit(const std::atomic<bool>& cancelRequested, CardPictures* card,
                             DeviceStatus* latestStatus) {
  if (!device::QueryStatusLocked(latestStatus)) return ScanFailure::kStatusUnread;
  const DeviceStatus& s = *latestStatus;
  if (s.state != device::kStateIdle || s.cardJam != 0 || s.coverRaised != 0) return ScanFailure::kNotIdle;
  if (Cancelled(cancelRequested)) return ScanFailure::kCancelled;

  if (!device::SendPictureRequest(device::kPictureQueryRequest)) return ScanFailure::kTransfer;
  const ScanFailure wait =
      WaitForReady(device::kPictureQueryReadyPolls, ScanFailure::kNoCard, cancelRequested, latestStatus);
  if (wait != ScanFailure::kNone) return wait;
  device::PictureReply query{};
  if (!device::ReadPictureReply(&query)) return ScanFailure::kTransfer;
  const device::PicturePlan plan = device::PlanPictures(query.sideCode);
  card->sideCount = plan.pictureCount;
  Log(kLogStep, "side code %d: %d side(s)", query.sideCode, plan.pictureCount);

  for (int side = 0; side < plan.pictureCount; ++side) {
    const ScanFailure fetched =
        FetchSide(plan.requestCodes[side], cancelRequested, latestStatus, &card->sides[side]);
    if (fetched != ScanFailure::kNone) return fetched;
  }
  return ScanFailure::kNone;
}

}  // namespace

void CardPictures::Release() {
  for (device::ReceivedPicture& side : sides) device::ReleaseReceivedPicture(&side);
}

ScanFailure AcquireCard(const std::atomic<bool>& cancelRequested, CardPictures* card,
                        DeviceStatus* latestStatus) {
  card->Release();
  card->sideCount = 0;
  *latestStatus = DeviceStatus{};
  const ScanFailure failure = ExchangeWithUnit(cancelRequested, card, latestStatus);
  if (failure != ScanFailure::kNone) {
    card->Release();
    Log(kLogFailure, "scan failed: %s", DescribeScanFailure(failure));
  }
  return failure;
}

}  // namespace velmora_sane
