// The option table: well-formed descriptors, the defaults, what may be set
// and how values out of range are treated, deskew switching the method,
// threshold and resolution, and the sensors read from the unit's status.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include <sane/saneopts.h>

#include "options/card_options.h"

namespace {

using namespace velmora_sane;

// Stands in for the unit: hands out whatever status a test has put in it, or refuses while
// `answers` is false.
class FakeStatus final : public StatusSource {
 public:
  bool ReadStatus(DeviceStatus* s) override {
    // Counted before the refusal, so a failed read counts too.
    ++reads;
    if (!answers) return false;
    *s = status;
    return true;
  }
  DeviceStatus status{};
  bool answers = true;
  int reads = 0;
};

// Each test gets a fresh table and unit, so settings and the read count start from their defaults.
class CardOptionsTest : public ::testing::Test {
 protected:
  SANE_Status Get(SANE_Int index, void* value) {
    return options.Control(index, SANE_ACTION_GET_VALUE, value, nullptr, unit);
  }
  // Most callers leave `info` null, so Control has to accept a missing info pointer.
  SANE_Status Set(SANE_Int index, void* value, SANE_Int* info = nullptr) {
    return options.Control(index, SANE_ACTION_SET_VALUE, value, info, unit);
  }
  SANE_Word Word(SANE_Int index) {
    // Starts at -1 so that an option which reports success without writing a value is not taken
    // for 0 or SANE_FALSE.
    SANE_Word word = -1;
    EXPECT_EQ(Get(index, &word), SANE_STATUS_GOOD) << index;
    return word;
  }
  std::string String(SANE_Int index) {
    // The buffer has exactly the size the descriptor announces, which is what a front end
    // allocates; returning through c_str() drops the padding after the terminator.
    std::string text(options.Descriptor(index)->size, '\0');
    EXPECT_EQ(Get(index, &text[0]), SANE_STATUS_GOOD) << index;
    return text.c_str();
  }
  bool Active(SANE_Int index) { return SANE_OPTION_IS_ACTIVE(options.Descriptor(index)->cap); }

  CardOptions options;
  FakeStatus unit;
};

TEST_F(CardOptionsTest, DescriptorsAreWellFormed) {
  // By SANE's convention option 0 holds the number of options, itself and the groups included, so
  // valid indexes end at kOptionTotal - 1 and the loop below can start at 1.
  EXPECT_EQ(Word(kOptionCount), kOptionTotal);
  EXPECT_EQ(options.Descriptor(-1), nullptr);
  EXPECT_EQ(options.Descriptor(kOptionTotal), nullptr);
  std::set<std::string> names;
  for (SANE_Int i = 1; i < kOptionTotal; ++i) {
    const SANE_Option_Descriptor* d = options.Descriptor(i);
    if (d->type == SANE_TYPE_GROUP) continue;
    EXPECT_TRUE(names.insert(d->name).second) << "one name an option: " << d->name;
    if (d->type == SANE_TYPE_STRING) {
      // Has to stop the test on failure: the constraint is a union, and its string list may be
      // walked only when the type says so.
      ASSERT_EQ(d->constraint_type, SANE_CONSTRAINT_STRING_LIST);
      for (const SANE_String_Const* s = d->constraint.string_list; *s != nullptr; ++s) {
        // Strictly less, because the size includes the terminating zero: "ADF Duplex" has 10
        // characters and needs at least 11 bytes.
        EXPECT_LT(static_cast<SANE_Int>(std::strlen(*s)), d->size) << d->name << ": " << *s;
      }
    } else {
      EXPECT_EQ(d->size, static_cast<SANE_Int>(sizeof(SANE_Word))) << d->name;
    }
  }
  EXPECT_EQ(std::string(options.Descriptor(kOptionMode)->name), SANE_NAME_SCAN_MODE);
  EXPECT_EQ(std::string(options.Descriptor(kOptionResolution)->name), SANE_NAME_SCAN_RESOLUTION);
  EXPECT_EQ(std::string(options.Descriptor(kOptionSource)->name), SANE_NAME_SCAN_SOURCE);
  EXPECT_EQ(std::string(options.Descriptor(kOptionThreshold)->name), SANE_NAME_THRESHOLD);
  EXPECT_EQ(std::string(options.Descriptor(kOptionCoverOpen)->name), SANE_NAME_COVER_OPEN);
}

TEST_F(CardOptionsTest, DefaultsAreTheLibrarysPreparedCard) {
  EXPECT_EQ(String(kOptionMode), "Gray");
  EXPECT_EQ(Word(kOptionResolution), 333);
  EXPECT_EQ(String(kOptionSource), "ADF Duplex");
  EXPECT_EQ(Word(kOptionDeskew), SANE_TRUE);
  EXPECT_EQ(String(kOptionMethod), "bilinear");
  EXPECT_EQ(Word(kOptionThreshold), 80);
  // A front end cannot set the source; it follows the number of sides reported to the table, here
  // turning from duplex to front.
  options.SetReportedSides(1);
  EXPECT_EQ(String(kOptionSource), "ADF Front");
  EXPECT_EQ(unit.reads, 0) << "only a sensor reads the unit";
}

TEST_F(CardOptionsTest, ThresholdOutsideItsRangeIsClampedAndReportedInexact) {
  struct Case {
    SANE_Word asked, kept;
    SANE_Int info;
  };
  for (const Case& c :
       {Case{120, 120, 0}, Case{300, 255, SANE_INFO_INEXACT}, Case{-5, 0, SANE_INFO_INEXACT}}) {
    SANE_Word value = c.asked;
    // Starts at -1, so the exact case shows that Control writes 0 instead of leaving the caller's
    // variable alone.
    SANE_Int info = -1;
    EXPECT_EQ(Set(kOptionThreshold, &value, &info), SANE_STATUS_GOOD);
    // The kept value is also written back into the caller's variable: asking for 300 leaves 255
    // there.
    EXPECT_EQ(value, c.kept);
    EXPECT_EQ(info, c.info);
    EXPECT_EQ(options.Settings().threshold, c.kept);
  }
}

TEST_F(CardOptionsTest, StringsMustBeOneOfTheirList) {
  // Writable arrays, since Control takes a plain void pointer through which it may also write.
  char nearest[8] = "nearest";
  EXPECT_EQ(Set(kOptionMethod, nearest), SANE_STATUS_GOOD);
  EXPECT_EQ(options.Settings().method, device::CropMethod::kNearest);
  char bicubic[8] = "bicubic";
  EXPECT_EQ(Set(kOptionMethod, bicubic), SANE_STATUS_GOOD);
  EXPECT_EQ(String(kOptionMethod), "bicubic");
  // The comparison respects case, so this differs from a listed name by one letter and is refused.
  char capital[8] = "Nearest";
  EXPECT_EQ(Set(kOptionMethod, capital), SANE_STATUS_INVAL);
  char color[8] = "Color";
  EXPECT_EQ(Set(kOptionMode, color), SANE_STATUS_INVAL);
  char gray[8] = "Gray";
  EXPECT_EQ(Set(kOptionMode, gray), SANE_STATUS_GOOD);
  // A value that fills its whole buffer without an end is read no further.
  std::string unterminated(options.Descriptor(kOptionMode)->size, 'G');
  EXPECT_EQ(Set(kOptionMode, &unterminated[0]), SANE_STATUS_INVAL);
}

TEST_F(CardOptionsTest, DeskewOffMakesTheUnitsResolutionAndTheCropOptionsInactive) {
  SANE_Word off = SANE_FALSE;
  SANE_Int info = 0;
  EXPECT_EQ(Set(kOptionDeskew, &off, &info), SANE_STATUS_GOOD);
  // The switch alters other options (resolution, method, threshold) and the frame's size, so both
  // reload flags are due.
  EXPECT_EQ(info, SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS);
  EXPECT_EQ(Word(kOptionResolution), 500);
  // In a SANE word list element 0 is the length, so element 1 is the first value; the constraint
  // has to change along with the value.
  EXPECT_EQ(options.Descriptor(kOptionResolution)->constraint.word_list[1], 500);
  EXPECT_FALSE(Active(kOptionMethod));
  EXPECT_FALSE(Active(kOptionThreshold));
  SANE_Word threshold = 90;
  EXPECT_EQ(Set(kOptionThreshold, &threshold), SANE_STATUS_INVAL) << "inactive";
  EXPECT_EQ(Get(kOptionThreshold, &threshold), SANE_STATUS_INVAL);

  // `info` still holds the two flags from the first call, so the 0 below has to be written by this
  // one.
  EXPECT_EQ(Set(kOptionDeskew, &off, &info), SANE_STATUS_GOOD);
  EXPECT_EQ(info, 0) << "no change, nothing to reload";
  SANE_Word on = SANE_TRUE;
  EXPECT_EQ(Set(kOptionDeskew, &on), SANE_STATUS_GOOD);
  EXPECT_TRUE(Active(kOptionMethod) && Active(kOptionThreshold));
  EXPECT_EQ(Word(kOptionResolution), 333);
  // A boolean takes SANE_FALSE or SANE_TRUE only; 2 is refused, not read as true.
  SANE_Word neither = 2;
  EXPECT_EQ(Set(kOptionDeskew, &neither), SANE_STATUS_INVAL);
}

TEST_F(CardOptionsTest, ReadOnlyOptionsGroupsAndAutomaticValuesAreRefused) {
  SANE_Word word = 1;
  // A listed source, just as 1 is a proper value for the jam flag: those refusals come from the
  // options being read-only, not from a bad value.
  char text[16] = "ADF Front";
  EXPECT_EQ(Set(kOptionResolution, &word), SANE_STATUS_INVAL);
  EXPECT_EQ(Set(kOptionSource, text), SANE_STATUS_INVAL);
  EXPECT_EQ(Set(kOptionJam, &word), SANE_STATUS_INVAL);
  EXPECT_EQ(Set(kOptionCount, &word), SANE_STATUS_INVAL);
  EXPECT_EQ(Get(kGroupSensors, &word), SANE_STATUS_INVAL);
  EXPECT_EQ(options.Control(kOptionThreshold, SANE_ACTION_SET_AUTO, &word, nullptr, unit), SANE_STATUS_INVAL);
  EXPECT_EQ(Get(kOptionThreshold, nullptr), SANE_STATUS_INVAL);
  EXPECT_EQ(Get(kOptionTotal, &word), SANE_STATUS_INVAL);
}

TEST_F(CardOptionsTest, EachSensorReadsItsFlagFromAFreshStatus) {
  struct Case {
    SANE_Int index;
    // A pointer to member lets a single loop raise a different status field for each option.
    std::int32_t DeviceStatus::*flag;
  };
  const Case cases[] = {
      {kOptionCoverOpen, &DeviceStatus::coverRaised},
      {kOptionJam, &DeviceStatus::cardJam},
      {kOptionHeadRaised, &DeviceStatus::headRaised},
      {kOptionHeadOverheated, &DeviceStatus::headOverheated},
      {kOptionChecksumError, &DeviceStatus::checksumError},
      {kOptionPaperOut, &DeviceStatus::paperOut},
      {kOptionRibbonOut, &DeviceStatus::ribbonOut},
  };
  for (const Case& c : cases) {
    // Clears the flag of the previous case, so a sensor wired to the wrong field cannot pass on a
    // leftover.
    unit.status = DeviceStatus{};
    unit.status.state = 128;
    EXPECT_EQ(Word(c.index), SANE_FALSE);
    unit.status.*c.flag = 1;
    EXPECT_EQ(Word(c.index), SANE_TRUE) << options.Descriptor(c.index)->name;
  }
  EXPECT_EQ(Word(kOptionUnitState), 128);
  // Two reads for each of the seven flags and one for the unit state make 15, which shows that no
  // sensor answers from an earlier status.
  EXPECT_EQ(unit.reads, 2 * 7 + 1);
  unit.answers = false;
  SANE_Word word = 0;
  // A unit that does not answer gives an error, never a stale or false flag.
  EXPECT_EQ(Get(kOptionJam, &word), SANE_STATUS_IO_ERROR);
}

}  // namespace
