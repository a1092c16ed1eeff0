// The dialog procedure of template 102 and the Win32 view behind the
// dialog logic. Every control is worked on the dialog's thread; the worker
// threads only post kWorkerEventsMessage, which never waits, so the dialog
// can wait for them when it closes.
#include "demo_dialog.h"

#include <shellapi.h>

#include <vector>

#include "control_ids.h"
#include "dialog_commands.h"
#include "resource.h"
#include "wide_text.h"

namespace demo_win32 {

static_assert(IDC_OPEN_PORT == demo::kOpenPortButton && IDC_CLOSE_PORT == demo::kClosePortButton &&
                  IDC_READ_PICTURE == demo::kReadPictureButton && IDC_PICTURE_LIST == demo::kPictureList &&
                  IDC_OPEN_PICTURE == demo::kOpenPictureButton && IDC_STATUS_PANE == demo::kStatusPane &&
                  IDC_LOG_PANE == demo::kLogPane && IDOK == demo::kOkButton && IDCANCEL == demo::kExitButton,
              "resource.h and control_ids.h disagree");

void Win32DialogView::EnableControl(int id, bool enabled) {
  EnableWindow(GetDlgItem(dialog_, id), enabled ? TRUE : FALSE);
}

void Win32DialogView::SetPaneText(int id, const std::string& text) {
  SetDlgItemTextW(dialog_, id, Widen(text).c_str());
}

int Win32DialogView::CountPaneLines(int id) {
  return static_cast<int>(SendDlgItemMessageW(dialog_, id, EM_GETLINECOUNT, 0, 0));
}

void Win32DialogView::AddListEntry(const std::string& entry) {
  SendDlgItemMessageW(dialog_, IDC_PICTURE_LIST, CB_ADDSTRING, 0,
                      reinterpret_cast<LPARAM>(Widen(entry).c_str()));
}

int Win32DialogView::CountListEntries() {
  LRESULT count = SendDlgItemMessageW(dialog_, IDC_PICTURE_LIST, CB_GETCOUNT, 0, 0);
  return count == CB_ERR ? 0 : static_cast<int>(count);
}

void Win32DialogView::SelectListEntry(int index) {
  SendDlgItemMessageW(dialog_, IDC_PICTURE_LIST, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

std::string Win32DialogView::SelectedListText() {
  LRESULT index = SendDlgItemMessageW(dialog_, IDC_PICTURE_LIST, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR) return std::string();
  LRESULT length = SendDlgItemMessageW(dialog_, IDC_PICTURE_LIST, CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR || length < 0) return std::string();
  std::vector<wchar_t> entry(static_cast<size_t>(length) + 1, L'\0');
  SendDlgItemMessageW(dialog_, IDC_PICTURE_LIST, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(entry.data()));
  return Narrow(std::wstring(entry.data()));
}

void Win32DialogView::ShowMessageBox(const std::string& text, const std::string& caption) {
  MessageBoxW(dialog_, Widen(text).c_str(), Widen(caption).c_str(), MB_OK);
}

bool Win32DialogView::OpenWithShell(const std::string& file, demo::ShellOpen how) {
  const bool picture = how == demo::ShellOpen::kPicture;
  // ShellExecute's result is greater than 32 when a program took the file.
  const HINSTANCE opened = ShellExecuteW(picture ? nullptr : dialog_, L"open", Widen(file).c_str(), nullptr,
                                         nullptr, picture ? SW_SHOWNORMAL : SW_SHOW);
  return reinterpret_cast<INT_PTR>(opened) > 32;
}

void Win32DialogView::WakeDialogThread() {
  if (wakePosted_.exchange(true)) return;  // a wake-up is already on its way
  if (!PostMessageW(dialog_, kWorkerEventsMessage, 0, 0)) wakePosted_.store(false);
}

namespace {

DemoProgram* ProgramOf(HWND dialog) {
  return reinterpret_cast<DemoProgram*>(GetWindowLongPtrW(dialog, DWLP_USER));
}

BOOL InitialiseDialog(HWND dialog, DemoProgram& program) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&program));
  SendMessageW(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(program.largeIcon));
  SendMessageW(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(program.smallIcon));
  program.view.Attach(dialog);
  // The device library is bound by plain file name through the platform
  // layer; main.cpp took the current directory out of the search.
  if (!demo::OpenDialog(program.state, program.view, program.runtime,
                        devicebinding::PlatformLibraryLoader())) {
    // The message has been shown; the program ends with exit code 0.
    EndDialog(dialog, 0);
    return TRUE;
  }
  ShowWindow(GetDlgItem(dialog, IDOK), SW_HIDE);
  return TRUE;  // the default focus: the first control, button 1000
}

// Minimised: the icon, centred in the client area.
void PaintMinimised(HWND dialog, HICON icon) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(dialog, &paint);
  SendMessageW(dialog, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  RECT client;
  GetClientRect(dialog, &client);
  const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
  const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
  DrawIcon(dc, x, y, icon);
  EndPaint(dialog, &paint);
}

void HandleCommand(HWND dialog, DemoProgram& program, int id, int notification) {
  demo::DemoState& state = program.state;
  // A command of a disabled button never runs, whether it comes from the
  // keyboard or from another program's message.
  const bool commandButton =
      id == IDC_OPEN_PORT || id == IDC_CLOSE_PORT || id == IDC_READ_PICTURE || id == IDC_OPEN_PICTURE;
  if (commandButton && !IsWindowEnabled(GetDlgItem(dialog, id))) return;
  switch (id) {
    case IDC_OPEN_PORT:
      if (notification == BN_CLICKED) demo::OpenPortCommand(state);
      break;
    case IDC_CLOSE_PORT:
      if (notification == BN_CLICKED) demo::ClosePortCommand(state);
      break;
    case IDC_READ_PICTURE:
      if (notification == BN_CLICKED) demo::ReadPictureCommand(state);
      break;
    case IDC_OPEN_PICTURE:
      if (notification == BN_CLICKED) demo::OpenPictureCommand(state);
      break;
    case IDOK:  // Enter: the dialog stays open
      break;
    case IDCANCEL:  // the exit button, Esc and the close box
      // Enter on the focused exit button comes here too: while the port
      // is open it does not end the program (Esc and a click still do).
      if (state.portOpen.load() && GetKeyState(VK_RETURN) < 0) break;
      EndDialog(dialog, IDCANCEL);
      break;
    default:
      break;
  }
}

INT_PTR CALLBACK DemoDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    return InitialiseDialog(dialog, *reinterpret_cast<DemoProgram*>(lParam));
  }
  DemoProgram* program = ProgramOf(dialog);
  if (!program) return FALSE;
  switch (message) {
    case WM_COMMAND:
      HandleCommand(dialog, *program, LOWORD(wParam), HIWORD(wParam));
      return TRUE;
    case kWorkerEventsMessage:
      program->view.WakeUpReceived();
      demo::HandleWorkerEvents(program->state);
      return TRUE;
    case WM_HELP:
      demo::HelpRequest(program->state, GetKeyState(VK_F1) < 0);
      return TRUE;
    case WM_PAINT:
      if (!IsIconic(dialog)) return FALSE;
      PaintMinimised(dialog, program->largeIcon);
      return TRUE;
    case WM_QUERYDRAGICON:
      return reinterpret_cast<INT_PTR>(program->largeIcon);
    case WM_DESTROY:
      // Ends the worker threads and closes the port before the device
      // library goes, so no thread calls into a freed library.
      demo::CloseDialog(program->state, devicebinding::PlatformLibraryLoader());
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

void RunDemoDialog(HINSTANCE instance, DemoProgram& program) {
  program.largeIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PROGRAM_ICON), IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON),
                                                    LR_DEFAULTCOLOR));
  program.smallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_PROGRAM_ICON), IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXSMICON),
                                                    GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
  DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_DEMO_DIALOG), nullptr, DemoDialogProc,
                  reinterpret_cast<LPARAM>(&program));
  if (program.largeIcon) DestroyIcon(program.largeIcon);
  if (program.smallIcon) DestroyIcon(program.smallIcon);
}

}  // namespace demo_win32
