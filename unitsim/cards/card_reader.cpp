// The simulated unit's card reader (see card_reader.h).
#include "cards/card_reader.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "cards/card_commands.h"

namespace unitsim {
namespace {

constexpr std::uint8_t kQueryRequest = 8;
constexpr std::uint8_t kSinglePictureRequest = 2;
constexpr std::uint8_t kFirstOfTwoRequest = 0;
constexpr std::uint8_t kSecondOfTwoRequest = 1;
constexpr std::uint8_t kSecondOfTwoRequestForCodes2And3 = 3;
constexpr std::size_t kReplyBytes = 6;

DataReply Reply(std::vector<std::uint8_t> bytes) {
  DataReply reply;
  reply.bytes = std::move(bytes);
  return reply;
}

std::vector<std::uint8_t> SizeReply(std::uint32_t width, std::uint32_t height) {
  return {static_cast<std::uint8_t>(width),
          static_cast<std::uint8_t>(width >> 8),
          static_cast<std::uint8_t>(height),
          static_cast<std::uint8_t>(height >> 8),
          0,
          0};
}

}  // namespace

void CardReader::InsertCard(HeldCard card, UnitPanel& panel) {
  held_.reset();
  awaited_ = Awaited::kNothing;
  inserting_ = std::move(card);
  insertion_ = Insertion::kFeeding;
  insertionReads_ = 0;
  panel.stateCode = kStateFeedingForScanning;
}

void CardReader::EjectCard() {
  held_.reset();
  awaited_ = Awaited::kNothing;
}

void CardReader::Await(Awaited awaited, int side) {
  awaited_ = held_ ? awaited : Awaited::kNothing;
  awaitedSide_ = side;
  pollsBeforeReady_ = std::max(settings_.readyAfterPolls, 1) - 1;
  ready_ = false;
}

void CardReader::OnCommand(std::uint8_t requestCode) {
  switch (requestCode) {
    case kQueryRequest:
      Await(Awaited::kQueryReply, 0);
      break;
    case kSinglePictureRequest:
    case kFirstOfTwoRequest:
      Await(Awaited::kPictureReply, 0);
      break;
    case kSecondOfTwoRequest:
    case kSecondOfTwoRequestForCodes2And3:
      Await(Awaited::kPictureReply, 1);
      break;
    default:
      break;
  }
}

bool CardReader::PictureReplyReady() {
  if (awaited_ != Awaited::kQueryReply && awaited_ != Awaited::kPictureReply) return false;
  if (faults_.Has(UnitFault::kNeverReady)) return false;
  if (!ready_ && pollsBeforeReady_ > 0) {
    --pollsBeforeReady_;
    return false;
  }
  ready_ = true;
  return true;
}

bool CardReader::OnStatusRead(UnitPanel& panel) {
  AdvanceInsertion(panel);
  return !(faults_.Has(UnitFault::kStatusFails) && awaited_ != Awaited::kNothing);
}

void CardReader::AdvanceInsertion(UnitPanel& panel) {
  if (insertion_ == Insertion::kNone) return;
  if (insertionReads_ >= settings_.insertPhaseReads) {
    insertionReads_ = 0;
    if (insertion_ == Insertion::kFeeding) {
      insertion_ = Insertion::kScanning;
      panel.stateCode = kStateScanning;
    } else {
      insertion_ = Insertion::kNone;
      panel.stateCode = kStateIdle;
      held_ = std::move(inserting_);
      inserting_ = HeldCard{};
      return;
    }
  }
  ++insertionReads_;
}

AnswerTiming CardReader::TimingOf(AnswerKind /*kind*/) {
  AnswerTiming timing;
  timing.never = faults_.Has(UnitFault::kStopsReplying);
  if (faults_.Has(UnitFault::kLateReplies)) timing.delayMilliseconds = settings_.replyDelayMilliseconds;
  return timing;
}

DataReply CardReader::ReadDataPipe(std::uint32_t /*count*/) {
  const bool pictureData = awaited_ == Awaited::kPictureData;
  DataReply reply;
  switch (awaited_) {
    case Awaited::kQueryReply:
      reply = QueryReply();
      break;
    case Awaited::kPictureReply:
      reply = PictureReply();
      break;
    case Awaited::kPictureData:
      reply = PictureData();
      break;
    default:
      break;
  }
  reply.timing = TimingOf(AnswerKind::kData);
  reply.timing.halfThenNothing = pictureData && faults_.Has(UnitFault::kHalfReply) && !reply.bytes.empty();
  return reply;
}

DataReply CardReader::QueryReply() {
  if (!ready_ || faults_.Has(UnitFault::kEmptyReply)) return DataReply{};
  awaited_ = Awaited::kNothing;
  std::vector<std::uint8_t> bytes(kReplyBytes, 0);
  bytes[4] = held_->sideCode;
  return Reply(bytes);
}

DataReply CardReader::PictureReply() {
  if (!ready_ || faults_.Has(UnitFault::kEmptyReply)) return DataReply{};
  if (awaitedSide_ >= static_cast<int>(held_->sides.size())) {
    awaited_ = Awaited::kNothing;
    return Reply(SizeReply(0, 0));
  }
  const GreyPicture& side = held_->sides[awaitedSide_];
  std::uint32_t width = static_cast<std::uint32_t>(side.width);
  std::uint32_t height = static_cast<std::uint32_t>(side.height);
  if (faults_.Has(UnitFault::kZeroWidth)) width = 0;
  if (faults_.Has(UnitFault::kZeroHeight)) height = 0;
  if (faults_.Has(UnitFault::kHugeSize)) {
    width = kMaxPictureSide;
    height = kMaxPictureSide / 2;
  }
  awaited_ = Awaited::kPictureData;
  return Reply(SizeReply(width, height));
}

DataReply CardReader::PictureData() {
  awaited_ = Awaited::kNothing;
  if (faults_.Has(UnitFault::kUnplugMidPicture)) {
    DataReply reply;
    reply.failed = true;
    reply.unplugAfter = true;
    return reply;
  }
  if (faults_.Has(UnitFault::kHugeSize)) return DataReply{};  // it has no such picture
  const std::vector<std::uint8_t>& pixels = held_->sides[awaitedSide_].pixels;
  const std::size_t delivered = faults_.Has(UnitFault::kShortData) ? pixels.size() / 2 : pixels.size();
  return Reply(std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + delivered));
}

void CardReader::OnUnplugged() { awaited_ = Awaited::kNothing; }

bool CardReader::ApplyControlCommand(const std::string& line, UnitPanel& panel, std::string* reply) {
  return ApplyCardCommand(line, *this, panel, reply);
}

}  // namespace unitsim
