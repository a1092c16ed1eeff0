// The ids of the demo dialog's controls, shared by the dialog logic and
// every front end (the Windows resource script includes resource.h with
// the same numbers; the Qt front end uses them as object names).
#pragma once

namespace demo {

enum ControlId : int {
  kOkButton = 1,    // the dialog's OK command, hidden
  kExitButton = 2,  // the dialog's cancel command
  kOpenPortButton = 1000,
  kClosePortButton = 1001,
  kReadPictureButton = 1002,
  kPictureList = 1003,
  kOpenPictureButton = 1004,
  kStatusPane = 1005,
  kLogPane = 1006,
};

}  // namespace demo
