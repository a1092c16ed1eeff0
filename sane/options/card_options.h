// The backend's options, well-known SANE names where one exists:
//
//   mode          Gray (the only mode)
//   resolution    read-only: the unit's 500 dpi, or 333 dpi for the card
//                 as prepared (scaled to two thirds)
//   source        read-only: the sides the unit reported for the last
//                 card ("ADF Front" one side, "ADF Duplex" two)
//   deskew        on: the card as the device library prepares it (scaled,
//                 turned upright, cropped); off: the unit's pictures as
//                 received
//   method        bilinear, bicubic or nearest: how the card is turned
//   threshold     0-255, default 80: the card's brightness threshold
//   unit-state, cover-open, jam, head-raised, head-overheated,
//   checksum-error, paper-out, ribbon-out
//                 read-only sensors: the unit's status, read afresh each
//                 time a sensor is read
//
// method and threshold are active only with deskew on.
#pragma once

#include <string>

#include <sane/sane.h>

#include "VelmoraDll.h"
#include "picture/prepare_picture.h"

namespace velmora_sane {

enum OptionIndex {
  kOptionCount = 0,
  kGroupScanMode,
  kOptionMode,
  kOptionResolution,
  kOptionSource,
  kGroupCard,
  kOptionDeskew,
  kOptionMethod,
  kOptionThreshold,
  kGroupSensors,
  kOptionUnitState,
  kOptionCoverOpen,
  kOptionJam,
  kOptionHeadRaised,
  kOptionHeadOverheated,
  kOptionChecksumError,
  kOptionPaperOut,
  kOptionRibbonOut,
  kOptionTotal,
};

constexpr int kUnitDotsPerInch = 500;
constexpr int kPreparedDotsPerInch = kUnitDotsPerInch * 2 / 3;  // the card is scaled to two thirds
constexpr int kDefaultThreshold = 80;

// What the pictures of a card are made with.
struct CardSettings {
  bool deskew = true;
  device::CropMethod method = device::CropMethod::kBilinear;
  int threshold = kDefaultThreshold;
};

// Where the sensors' values come from: one status read of the unit.
class StatusSource {
 public:
  virtual bool ReadStatus(DeviceStatus* status) = 0;

 protected:
  ~StatusSource() = default;
};

class CardOptions {
 public:
  CardOptions();

  // nullptr for an index out of range.
  const SANE_Option_Descriptor* Descriptor(SANE_Int index) const;
  // sane_control_option: get or set one option. *info (when not null)
  // receives SANE_INFO_* flags.
  SANE_Status Control(SANE_Int index, SANE_Action action, void* value, SANE_Int* info, StatusSource& status);

  const CardSettings& Settings() const { return settings_; }
  int Resolution() const { return settings_.deskew ? kPreparedDotsPerInch : kUnitDotsPerInch; }
  // The number of sides the unit reported for the card (1 or 2).
  void SetReportedSides(int sides);

 private:
  SANE_Status Get(SANE_Int index, void* value, StatusSource& status) const;
  SANE_Status Set(SANE_Int index, void* value, SANE_Int* info);
  void UpdateActiveOptions();

  SANE_Option_Descriptor descriptors_[kOptionTotal];
  SANE_Word resolutionList_[2];
  CardSettings settings_;
  std::string source_;
};

}  // namespace velmora_sane
