// The enabling rules of the command controls: for each event, what becomes
// of buttons 1000, 1001, 1002, the picture list 1003 and button 1004. The
// exit button and both panes are never disabled.
#pragma once

namespace demo {

class DialogView;

enum class ButtonEvent {
  kDialogOpened,
  kOpenPortSucceeded,
  kOpenPortFailed,
  kReadPictureSucceeded,
  kReadPictureFailed,   // also a read refused because the unit was busy
  kClosingThreadEnded,  // the close port click takes effect here
  kMonitorGaveUp,
};

enum class ControlChange {
  kSame,
  kEnable,
  kDisable,
  kEnableIfListHasEntries,
};

// One row of the table, the controls in the order in which they change.
struct ButtonRule {
  ButtonEvent event;
  ControlChange openPort;     // 1000
  ControlChange closePort;    // 1001
  ControlChange readPicture;  // 1002
  ControlChange pictureList;  // 1003
  ControlChange openPicture;  // 1004
};

const ButtonRule& ButtonRuleFor(ButtonEvent event);

// Applies the row of the event to the view's controls, 1000 first.
void ApplyButtonRule(DialogView& view, ButtonEvent event);

}  // namespace demo
