// The demo program's Qt window: dialog template 102 built from its table
// at the pixel size Windows gives it for the template's 9-point font, its
// buttons, F1, Enter and Esc turned into the dialog logic's commands, and
// the view the logic works the controls through.
#pragma once

#include <QDialog>

#include "desktop_services.h"
#include "device_library_binding.h"
#include "dialog_units.h"
#include "qt_dialog_view.h"

namespace demo {
struct DemoState;
class WorkerRuntime;
}  // namespace demo

namespace demo_qt {

class DemoWindow : public QDialog {
  Q_OBJECT

 public:
  // state, runtime and loader outlive the window.
  DemoWindow(demo::DemoState& state, demo::WorkerRuntime& runtime, const devicebinding::LibraryLoader& loader,
             DesktopServices desktop);
  ~DemoWindow() override;

  // Binds the device library and sets the controls' first states. False
  // once the binding failure's message box has been dismissed: the program
  // then ends.
  bool Open();

  // A second start of the program: comes to the front, restored when it
  // was minimised.
  void BringForward();

  const DialogBaseUnits& BaseUnits() const { return baseUnits_; }

  // The font of template 102: 宋体 9 point, or the desktop's stand-in for
  // it (a CJK font such as WenQuanYi Micro Hei).
  static QFont TemplateFont();

 public slots:
  // Every way the dialog ends (exit button, Esc, the close box) comes here.
  void done(int result) override;

 private:
  void BuildControls();
  void Command(int id);
  // Stops the workers and closes the port before the library goes; once.
  void Finish();

  demo::DemoState& state_;
  const devicebinding::LibraryLoader& loader_;
  demo::WorkerRuntime& runtime_;
  DialogBaseUnits baseUnits_;
  QtDialogView view_;
  bool finished_ = false;
};

}  // namespace demo_qt
