// The scanning side of the simulated unit: the card it holds, the picture
// query and requests of the host, the ready bit, card insertion and the
// switchable faults.
//
// Commands (ESC 'N' code) and what waits on pipe 3 afterwards:
//   8        the query reply: side code in byte 4
//   2        the picture reply of the single picture (side 0)
//   0        the picture reply of the first of two (side 0)
//   1 or 3   the picture reply of the second of two (side 1)
// After a picture reply has been read, the next read of pipe 3 delivers
// that side's data: width x height bytes, however many are asked for (the
// host asks for a 4-byte stride x height, so the read is short). A side
// the card lacks is answered with a 0 x 0 reply. Other codes are ignored.
//
// The ready bit rises at the readyAfterPolls-th status read after the
// command and stays up until the reply is read. With no card held the
// unit never raises it.
//
// The huge-size fault answers 65535 x 32767, the largest picture whose
// data still fits one read of at most 2 GiB, and then has no data.
//
// Inserting a card takes it through "feeding for scanning" (state 128)
// and "scanning" (32), insertPhaseReads status reads each, to idle (0)
// with its pictures held. The held card stays until it is ejected or
// another card is inserted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "cards/grey_picture.h"
#include "cards/scan_source.h"
#include "faults/unit_faults.h"

namespace unitsim {

constexpr std::uint8_t kStateIdle = 0;
constexpr std::uint8_t kStateScanning = 32;
constexpr std::uint8_t kStateFeedingForScanning = 128;

struct CardReaderSettings {
  int readyAfterPolls = 1;   // 1: the first status read after a command shows the ready bit
  int insertPhaseReads = 2;  // status reads in each of the states 128 and 32
  std::uint32_t replyDelayMilliseconds = 1000;  // how late the answers come with late-replies
};

class CardReader : public ScanSource {
 public:
  explicit CardReader(CardReaderSettings settings = {}) : settings_(settings) {}

  // A card already scanned when the unit starts.
  void HoldCard(HeldCard card) { held_ = std::move(card); }
  // A card put in now: it goes through feeding and scanning first.
  void InsertCard(HeldCard card, UnitPanel& panel);
  void EjectCard();
  const std::optional<HeldCard>& Held() const { return held_; }

  UnitFaults& Faults() { return faults_; }
  CardReaderSettings& Settings() { return settings_; }

  void OnCommand(std::uint8_t requestCode) override;
  bool PictureReplyReady() override;
  DataReply ReadDataPipe(std::uint32_t count) override;
  void OnUnplugged() override;
  bool OnStatusRead(UnitPanel& panel) override;
  AnswerTiming TimingOf(AnswerKind kind) override;
  bool ApplyControlCommand(const std::string& line, UnitPanel& panel, std::string* reply) override;

 private:
  enum class Awaited { kNothing, kQueryReply, kPictureReply, kPictureData };
  enum class Insertion { kNone, kFeeding, kScanning };

  void Await(Awaited awaited, int side);
  DataReply QueryReply();
  DataReply PictureReply();
  DataReply PictureData();
  void AdvanceInsertion(UnitPanel& panel);

  CardReaderSettings settings_;
  UnitFaults faults_;
  std::optional<HeldCard> held_;

  Awaited awaited_ = Awaited::kNothing;
  int awaitedSide_ = 0;
  int pollsBeforeReady_ = 0;  // status reads still to come without the ready bit
  bool ready_ = false;

  Insertion insertion_ = Insertion::kNone;
  int insertionReads_ = 0;
  HeldCard inserting_;
};

}  // namespace unitsim
