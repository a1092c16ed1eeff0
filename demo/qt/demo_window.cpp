// DemoWindow: the controls of template 102 placed by dialog units, their
// commands, and the end of the dialog.
#include "demo_window.h"

#include <QComboBox>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QStringList>

#include "control_ids.h"
#include "demo_state.h"
#include "demo_texts.h"
#include "dialog_commands.h"

// The icon is compiled into this library; a static library's resources are
// registered by hand.
static void RegisterDemoResources() { Q_INIT_RESOURCE(velmora_demo); }

namespace demo_qt {
namespace {

// The drop-down part of the list holds the rows that fit the template's
// height for the list box (94 dialog units including the closed box).
int VisibleListRows(const QRect& listRect, const QComboBox& list) {
  const int rowHeight = list.fontMetrics().height() + 2;
  const int rows = (listRect.height() - list.sizeHint().height()) / rowHeight;
  return rows < 1 ? 1 : rows;
}

QWidget* MakeControl(const TemplateControl& control, const QRect& rect, QWidget* parent) {
  QWidget* widget = nullptr;
  switch (control.kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefaultPushButton: {
      auto* button = new QPushButton(QString::fromUtf8(control.text), parent);
      button->setDefault(control.kind == ControlKind::kDefaultPushButton);
      // Enter on the focused exit button would end the program, with the
      // port open too: it ends only by Esc, the close box or a click.
      if (control.id == demo::kExitButton) button->setAutoDefault(false);
      widget = button;
      widget->setGeometry(rect);
      break;
    }
    case ControlKind::kDropDownList: {
      auto* list = new QComboBox(parent);  // not editable; entries kept in the order added
      list->setInsertPolicy(QComboBox::InsertAtBottom);
      // The closed box is as high as the font makes it; the template's
      // height is that of the box with its list dropped down.
      list->setGeometry(rect.x(), rect.y(), rect.width(), list->sizeHint().height());
      list->setMaxVisibleItems(VisibleListRows(rect, *list));
      widget = list;
      break;
    }
    case ControlKind::kStatusPane:
    case ControlKind::kLogPane: {
      auto* pane = new QPlainTextEdit(parent);
      pane->setReadOnly(true);
      pane->setLineWrapMode(QPlainTextEdit::NoWrap);  // horizontal auto-scroll, no wrapping
      pane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      pane->setVerticalScrollBarPolicy(control.kind == ControlKind::kLogPane ? Qt::ScrollBarAlwaysOn
                                                                             : Qt::ScrollBarAlwaysOff);
      widget = pane;
      widget->setGeometry(rect);
      break;
    }
  }
  widget->setObjectName(QString::number(control.id));
  if (!control.tabStop) widget->setFocusPolicy(Qt::ClickFocus);
  return widget;
}

}  // namespace

QFont DemoWindow::TemplateFont() {
  QFont font;
  font.setFamilies(QStringList{QString::fromUtf8(kTemplateFontFamily), QStringLiteral("SimSun"),
                               QStringLiteral("NSimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                               QStringLiteral("Noto Sans CJK SC")});
  font.setPointSize(kTemplateFontPoints);
  return font;
}

DemoWindow::DemoWindow(demo::DemoState& state, demo::WorkerRuntime& runtime,
                       const devicebinding::LibraryLoader& loader, DesktopServices desktop)
    : QDialog(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      state_(state),
      loader_(loader),
      runtime_(runtime),
      baseUnits_{},
      view_(*this, std::move(desktop), [this] { demo::HandleWorkerEvents(state_); }) {
  RegisterDemoResources();
  setWindowTitle(QString::fromUtf8(demo::text::kDialogCaption));
  setWindowIcon(QIcon(QStringLiteral(":/velmora/velmora.ico")));
  setFont(TemplateFont());
  baseUnits_ = BaseUnitsOf(font());
  setFixedSize(MapDialogRect(kTemplateClient, baseUnits_).size());
  BuildControls();

  auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(help, &QShortcut::activated, this, [this] { demo::HelpRequest(state_, true); });
}

DemoWindow::~DemoWindow() { Finish(); }

void DemoWindow::BuildControls() {
  for (std::size_t i = 0; i < kTemplateControlCount; ++i) {
    const TemplateControl& control = kTemplateControls[i];
    QWidget* widget = MakeControl(control, MapDialogRect(control.rect, baseUnits_), this);
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
      const int id = control.id;
      connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
    }
  }
}

bool DemoWindow::Open() {
  if (!demo::OpenDialog(state_, view_, runtime_, loader_)) return false;
  findChild<QWidget*>(QString::number(demo::kOkButton))->hide();
  findChild<QWidget*>(QString::number(demo::kOpenPortButton))->setFocus();
  return true;
}

void DemoWindow::Command(int id) {
  switch (id) {
    case demo::kOpenPortButton:
      demo::OpenPortCommand(state_);
      break;
    case demo::kClosePortButton:
      demo::ClosePortCommand(state_);
      break;
    case demo::kReadPictureButton:
      demo::ReadPictureCommand(state_);
      break;
    case demo::kOpenPictureButton:
      demo::OpenPictureCommand(state_);
      break;
    case demo::kExitButton:
      reject();
      break;
    default:
      break;  // the OK command: the dialog stays open
  }
}

void DemoWindow::BringForward() {
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

void DemoWindow::done(int result) {
  Finish();
  QDialog::done(result);
}

void DemoWindow::Finish() {
  if (finished_) return;
  finished_ = true;
  demo::CloseDialog(state_, loader_);
}

}  // namespace demo_qt
