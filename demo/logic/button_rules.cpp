// The enabling rules as one table, applied control by control.
#include "button_rules.h"

#include "control_ids.h"
#include "dialog_view.h"

namespace demo {
namespace {

constexpr ControlChange S = ControlChange::kSame;
constexpr ControlChange E = ControlChange::kEnable;
constexpr ControlChange D = ControlChange::kDisable;
constexpr ControlChange L = ControlChange::kEnableIfListHasEntries;

//                       event                              1000 1001 1002 1003 1004
constexpr ButtonRule kButtonRules[] = {
    {ButtonEvent::kDialogOpened, E, D, D, D, D},      {ButtonEvent::kOpenPortSucceeded, D, E, E, L, L},
    {ButtonEvent::kOpenPortFailed, S, S, S, S, S},    {ButtonEvent::kReadPictureSucceeded, S, S, S, E, E},
    {ButtonEvent::kReadPictureFailed, S, S, S, S, S}, {ButtonEvent::kClosingThreadEnded, E, D, D, D, D},
    {ButtonEvent::kMonitorGaveUp, E, D, D, D, D},
};

void ApplyChange(DialogView& view, int id, ControlChange change, bool listHasEntries) {
  switch (change) {
    case ControlChange::kSame:
      break;
    case ControlChange::kEnable:
      view.EnableControl(id, true);
      break;
    case ControlChange::kDisable:
      view.EnableControl(id, false);
      break;
    case ControlChange::kEnableIfListHasEntries:
      if (listHasEntries) view.EnableControl(id, true);
      break;
  }
}

}  // namespace

const ButtonRule& ButtonRuleFor(ButtonEvent event) {
  for (const ButtonRule& rule : kButtonRules) {
    if (rule.event == event) return rule;
  }
  return kButtonRules[2];  // every event has a row; "all the same" otherwise
}

void ApplyButtonRule(DialogView& view, ButtonEvent event) {
  const ButtonRule& rule = ButtonRuleFor(event);
  const bool listHasEntries = view.CountListEntries() > 0;
  ApplyChange(view, kOpenPortButton, rule.openPort, listHasEntries);
  ApplyChange(view, kClosePortButton, rule.closePort, listHasEntries);
  ApplyChange(view, kReadPictureButton, rule.readPicture, listHasEntries);
  ApplyChange(view, kPictureList, rule.pictureList, listHasEntries);
  ApplyChange(view, kOpenPictureButton, rule.openPicture, listHasEntries);
}

}  // namespace demo
