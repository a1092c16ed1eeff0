// The option table and sane_control_option (see card_options.h).
#include "options/card_options.h"

#include <algorithm>
#include <cstring>

#include <sane/saneopts.h>

namespace velmora_sane {
namespace {

// Frontends find the end of a SANE string list by its null entry, and so do LongestStringSize and
// IndexInList below, so keep nullptr last in each of these lists.
const SANE_String_Const kModes[] = {SANE_VALUE_SCAN_MODE_GRAY, nullptr};
// The two source names serve both as entries of kSources and as the values source_ takes, so what
// Get reports is a member of the advertised list.
constexpr char kSourceOneSide[] = "ADF Front";
constexpr char kSourceTwoSides[] = "ADF Duplex";
const SANE_String_Const kSources[] = {kSourceOneSide, kSourceTwoSides, nullptr};
// In the order of device::CropMethod (1, 2, 3).
const SANE_String_Const kMethods[] = {"bicubic", "bilinear", "nearest", nullptr};
const SANE_Range kThresholdRange = {0, 255, 1};
const SANE_Range kUnitStateRange = {0, 255, 1};

// SOFT_SELECT is the bit SANE_OPTION_IS_SETTABLE tests. Control therefore lets a set through for
// kSettable options and refuses it for kReadOnly and kSensor ones.
constexpr SANE_Int kSettable = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;
constexpr SANE_Int kReadOnly = SANE_CAP_SOFT_DETECT;
// HARD_SELECT tells the frontend that the value changes at the unit itself; SANE does not allow it
// together with SOFT_SELECT.
constexpr SANE_Int kSensor = SANE_CAP_SOFT_DETECT | SANE_CAP_HARD_SELECT;

// The buffer size a frontend must provide for a string option: the longest entry plus its
// terminating zero. For kSources that is "ADF Duplex", 10 characters, so 11. An empty list would
// give 1, never 0, which CopyString relies on.
SANE_Int LongestStringSize(const SANE_String_Const* list) {
  std::size_t longest = 0;
  for (; *list != nullptr; ++list) longest = std::max(longest, std::strlen(*list));
  return static_cast<SANE_Int>(longest + 1);
}

// Size and capabilities stay 0. A cap of 0 still counts as active for SANE_OPTION_IS_ACTIVE, which
// is why Control has to refuse groups by their type.
SANE_Option_Descriptor Group(const char* title) {
  SANE_Option_Descriptor d{};
  d.name = "";
  d.title = title;
  d.desc = "";
  d.type = SANE_TYPE_GROUP;
  d.constraint_type = SANE_CONSTRAINT_NONE;
  return d;
}

// The base of every option that holds a value; StringList and Ranged start from it and then
// replace the constraint and, for strings, the size. The texts are kept as pointers, so pass
// literals or other storage that outlives the descriptor.
SANE_Option_Descriptor Word(const char* name, const char* title, const char* desc, SANE_Value_Type type,
                            SANE_Int cap) {
  SANE_Option_Descriptor d{};
  d.name = name;
  d.title = title;
  d.desc = desc;
  d.type = type;
  d.unit = SANE_UNIT_NONE;
  d.size = sizeof(SANE_Word);
  d.cap = cap;
  d.constraint_type = SANE_CONSTRAINT_NONE;
  return d;
}

SANE_Option_Descriptor StringList(const char* name, const char* title, const char* desc,
                                  const SANE_String_Const* list, SANE_Int cap) {
  SANE_Option_Descriptor d = Word(name, title, desc, SANE_TYPE_STRING, cap);
  // Replaces the one-word size set by Word. Get and Set use this size as the limit for the
  // frontend's buffer.
  d.size = LongestStringSize(list);
  d.constraint_type = SANE_CONSTRAINT_STRING_LIST;
  d.constraint.string_list = list;
  return d;
}

SANE_Option_Descriptor Ranged(const char* name, const char* title, const char* desc, const SANE_Range* range,
                              SANE_Int cap) {
  SANE_Option_Descriptor d = Word(name, title, desc, SANE_TYPE_INT, cap);
  d.constraint_type = SANE_CONSTRAINT_RANGE;
  d.constraint.range = range;
  return d;
}

// The index in a string list of the frontend's string (at most size
// bytes, zero-terminated or not), or -1.
int IndexInList(const SANE_String_Const* list, const void* value, SANE_Int size) {
  // strnlen stops at size, so a value without a terminator is never read past the buffer the
  // descriptor announced. The comparison is exact, including case: "Nearest" is not found.
  const char* text = static_cast<const char*>(value);
  const std::string bounded(text, strnlen(text, static_cast<std::size_t>(size)));
  for (int i = 0; list[i] != nullptr; ++i) {
    if (bounded == list[i]) return i;
  }
  return -1;
}

// Copies at most size - 1 bytes and then terminates, so a longer text is cut. size must be at
// least 1, as size - 1 is turned into an unsigned count. "ADF Front" into 11 bytes copies 9 and
// puts the zero at index 9.
void CopyString(const std::string& text, SANE_Int size, void* value) {
  char* out = static_cast<char*>(value);
  const std::size_t count = std::min(text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(out, text.data(), count);
  out[count] = '\0';
}

// The state code is passed on as it is; the flags are reduced to 0 or 1, because a SANE_Bool may
// hold nothing else while a flag in the status may be any nonzero value.
SANE_Word SensorValue(SANE_Int index, const DeviceStatus& s) {
  switch (index) {
    case kOptionUnitState:
      return s.state;
    case kOptionCoverOpen:
      return s.coverRaised != 0;
    case kOptionJam:
      return s.cardJam != 0;
    case kOptionHeadRaised:
      return s.headRaised != 0;
    case kOptionHeadOverheated:
      return s.headOverheated != 0;
    case kOptionChecksumError:
      return s.checksumError != 0;
    case kOptionPaperOut:
      return s.paperOut != 0;
    // Stands for kOptionRibbonOut. A new sensor needs a case of its own above, or it would report
    // the ribbon.
    default:
      return s.ribbonOut != 0;
  }
}

}  // namespace

// Until the unit has reported a card, the source reads as two sides. Each entry of the descriptor
// table is filled here by its OptionIndex, so a new index needs an assignment here as well.
CardOptions::CardOptions() : source_(kSourceTwoSides) {
  SANE_Option_Descriptor* d = descriptors_;
  // SANE fixes option 0 as the number of options; its value is kOptionTotal, groups included.
  d[kOptionCount] =
      Word(SANE_NAME_NUM_OPTIONS, SANE_TITLE_NUM_OPTIONS, SANE_DESC_NUM_OPTIONS, SANE_TYPE_INT, kReadOnly);
  d[kGroupScanMode] = Group(SANE_I18N("Scan Mode"));
  d[kOptionMode] =
      StringList(SANE_NAME_SCAN_MODE, SANE_TITLE_SCAN_MODE, SANE_DESC_SCAN_MODE, kModes, kSettable);
  d[kOptionResolution] = Word(SANE_NAME_SCAN_RESOLUTION, SANE_TITLE_SCAN_RESOLUTION,
                              "The card's resolution: the unit's, or two thirds of it for the prepared card",
                              SANE_TYPE_INT, kReadOnly);
  d[kOptionResolution].unit = SANE_UNIT_DPI;
  d[kOptionResolution].constraint_type = SANE_CONSTRAINT_WORD_LIST;
  // Points into this object, so the descriptor is valid only while the object lives and stays in
  // place. The list's contents are written by UpdateActiveOptions at the end of the constructor.
  d[kOptionResolution].constraint.word_list = resolutionList_;
  d[kOptionSource] = StringList(SANE_NAME_SCAN_SOURCE, SANE_TITLE_SCAN_SOURCE,
                                "The sides the unit reported for the card: one (front) or two (duplex)",
                                kSources, kReadOnly);
  d[kGroupCard] = Group(SANE_I18N("Card"));
  d[kOptionDeskew] = Word("deskew", SANE_I18N("Deskew"),
                          "On: the card alone, scaled to two thirds, turned upright and cropped. "
                          "Off: the unit's pictures as received",
                          SANE_TYPE_BOOL, kSettable);
  d[kOptionMethod] = StringList("method", SANE_I18N("Method"), "How the card is sampled when it is turned",
                                kMethods, kSettable);
  d[kOptionThreshold] =
      Ranged(SANE_NAME_THRESHOLD, SANE_TITLE_THRESHOLD, "Brightness above which a pixel belongs to the card",
             &kThresholdRange, kSettable);
  d[kGroupSensors] = Group(SANE_I18N("Sensors"));
  d[kOptionUnitState] = Ranged("unit-state", SANE_I18N("Unit state"),
                               "The unit's state code (0 idle, 32 scanning, 128 feeding, 240 error)",
                               &kUnitStateRange, kSensor);
  d[kOptionCoverOpen] =
      Word(SANE_NAME_COVER_OPEN, SANE_TITLE_COVER_OPEN, "The scan cover is raised", SANE_TYPE_BOOL, kSensor);
  d[kOptionJam] = Word("jam", SANE_I18N("Card jammed"), "A card is jammed", SANE_TYPE_BOOL, kSensor);
  d[kOptionHeadRaised] = Word("head-raised", SANE_I18N("Print head raised"), "The print head is raised",
                              SANE_TYPE_BOOL, kSensor);
  d[kOptionHeadOverheated] = Word("head-overheated", SANE_I18N("Print head overheated"),
                                  "The print head is overheated", SANE_TYPE_BOOL, kSensor);
  d[kOptionChecksumError] = Word("checksum-error", SANE_I18N("Checksum error"),
                                 "The unit reports a checksum error", SANE_TYPE_BOOL, kSensor);
  d[kOptionPaperOut] =
      Word("paper-out", SANE_I18N("Paper out"), "The unit is out of paper", SANE_TYPE_BOOL, kSensor);
  d[kOptionRibbonOut] =
      Word("ribbon-out", SANE_I18N("Ribbon out"), "The unit is out of ribbon", SANE_TYPE_BOOL, kSensor);
  // Has to come last: it fills the resolution list and alters the caps of method and threshold,
  // which the assignments above would overwrite.
  UpdateActiveOptions();
}

// Also the range check for Control, which indexes nothing before this has accepted the index.
const SANE_Option_Descriptor* CardOptions::Descriptor(SANE_Int index) const {
  if (index < 0 || index >= kOptionTotal) return nullptr;
  return &descriptors_[index];
}

// Any number other than 1 counts as two sides.
void CardOptions::SetReportedSides(int sides) { source_ = sides == 1 ? kSourceOneSide : kSourceTwoSides; }

// Brings the descriptors into line with settings_.deskew; call it after each change of that
// setting. A SANE word list begins with its length, so the list reads {1, 333} with deskew on (500
// * 2 / 3 in whole numbers) and {1, 500} with it off.
void CardOptions::UpdateActiveOptions() {
  resolutionList_[0] = 1;
  resolutionList_[1] = Resolution();
  for (SANE_Int index : {kOptionMethod, kOptionThreshold}) {
    SANE_Int& cap = descriptors_[index].cap;
    // Only the one bit changes, so the other capabilities survive switching back and forth. The
    // stored method and threshold are kept too and apply again once deskew is on.
    cap = settings_.deskew ? (cap & ~SANE_CAP_INACTIVE) : (cap | SANE_CAP_INACTIVE);
  }
}

SANE_Status CardOptions::Control(SANE_Int index, SANE_Action action, void* value, SANE_Int* info,
                                 StatusSource& status) {
  // Cleared before any check, so a refused call and a plain read both leave no flags behind.
  if (info != nullptr) *info = 0;
  const SANE_Option_Descriptor* d = Descriptor(index);
  // An inactive option can be neither read nor set, so method and threshold are refused while
  // deskew is off.
  if (d == nullptr || value == nullptr || d->type == SANE_TYPE_GROUP || !SANE_OPTION_IS_ACTIVE(d->cap)) {
    return SANE_STATUS_INVAL;
  }
  switch (action) {
    case SANE_ACTION_GET_VALUE:
      return Get(index, value, status);
    case SANE_ACTION_SET_VALUE:
      if (!SANE_OPTION_IS_SETTABLE(d->cap)) return SANE_STATUS_INVAL;
      return Set(index, value, info);
    default:  // no option is automatic
      return SANE_STATUS_INVAL;
  }
}

SANE_Status CardOptions::Get(SANE_Int index, void* value, StatusSource& status) const {
  SANE_Word* word = static_cast<SANE_Word*>(value);
  switch (index) {
    case kOptionCount:
      *word = kOptionTotal;
      return SANE_STATUS_GOOD;
    case kOptionMode:
      CopyString(kModes[0], descriptors_[index].size, value);
      return SANE_STATUS_GOOD;
    case kOptionResolution:
      *word = Resolution();
      return SANE_STATUS_GOOD;
    case kOptionSource:
      CopyString(source_, descriptors_[index].size, value);
      return SANE_STATUS_GOOD;
    case kOptionDeskew:
      *word = settings_.deskew ? SANE_TRUE : SANE_FALSE;
      return SANE_STATUS_GOOD;
    case kOptionMethod:
      // The enum starts at 1 and the list at 0: kBilinear, value 2, gives kMethods[1], "bilinear".
      // Set does the reverse.
      CopyString(kMethods[static_cast<int>(settings_.method) - 1], descriptors_[index].size, value);
      return SANE_STATUS_GOOD;
    case kOptionThreshold:
      *word = settings_.threshold;
      return SANE_STATUS_GOOD;
    // The sensors end up here, since Control has already turned groups away. Each one read costs a
    // status read of its own, and if that fails the frontend's value is left unwritten.
    default: {
      DeviceStatus unit{};
      if (!status.ReadStatus(&unit)) return SANE_STATUS_IO_ERROR;
      *word = SensorValue(index, unit);
      return SANE_STATUS_GOOD;
    }
  }
}

// Relies on Control for the null, active and settable checks. A value that is refused returns
// before any setting or *info changes.
SANE_Status CardOptions::Set(SANE_Int index, void* value, SANE_Int* info) {
  SANE_Int changes = 0;
  switch (index) {
    case kOptionMode:
      // With a single mode there is nothing to store; the name is only checked.
      if (IndexInList(kModes, value, descriptors_[index].size) < 0) return SANE_STATUS_INVAL;
      break;
    case kOptionDeskew: {
      const SANE_Word on = *static_cast<SANE_Word*>(value);
      if (on != SANE_TRUE && on != SANE_FALSE) return SANE_STATUS_INVAL;
      // Flags are raised only for a real change. The frontend must then reload the options, as the
      // resolution and the activity of method and threshold differ, and the parameters, as the
      // picture's size differs.
      if ((on == SANE_TRUE) != settings_.deskew) changes = SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS;
      settings_.deskew = on == SANE_TRUE;
      // Reads settings_.deskew, so it must follow the assignment.
      UpdateActiveOptions();
      break;
    }
    case kOptionMethod: {
      const int found = IndexInList(kMethods, value, descriptors_[index].size);
      if (found < 0) return SANE_STATUS_INVAL;
      settings_.method = static_cast<device::CropMethod>(found + 1);
      break;
    }
    case kOptionThreshold: {
      SANE_Word* threshold = static_cast<SANE_Word*>(value);
      // Kept because the clamped value is written back into the frontend's own word. Asking for
      // 300 stores and returns 255 with SANE_INFO_INEXACT; asking for 80 returns 80 and no flag.
      const SANE_Word asked = *threshold;
      *threshold = std::max(kThresholdRange.min, std::min(kThresholdRange.max, asked));
      if (*threshold != asked) changes |= SANE_INFO_INEXACT;
      settings_.threshold = *threshold;
      break;
    }
    default:
      return SANE_STATUS_INVAL;
  }
  if (info != nullptr) *info = changes;
  return SANE_STATUS_GOOD;
}

}  // namespace velmora_sane
