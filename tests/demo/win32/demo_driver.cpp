// Drives VelmoraDemo.exe under Wine as an operator would: starts it, finds
// its dialog by the caption, checks every control (id, class, text, style,
// place and size, enabled and visible), clicks the buttons and reads the
// panes, starts a second copy, and ends it with Esc.
//
//   demo_driver.exe test APP_FOLDER NO_DLL_FOLDER
//       APP_FOLDER holds VelmoraDemo.exe and the fake VelmoraDll.dll,
//       NO_DLL_FOLDER VelmoraDemo.exe alone. Prints one line a check and
//       exits 1 when any failed.
//   demo_driver.exe pose APP_FOLDER
//       Leaves the dialog open with the port open, pictures read and a
//       status shown, writes the dialog's place on the screen to
//       APP_FOLDER\posed, and waits for the demo to end (for a screenshot).
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// Runs the demo program as a separate process and judges it from outside, through window messages,
// window queries and files in its folder. A scripted run writes the fake device's script first,
// starts the program, waits for its dialog, then clicks and polls until the expected text appears.
// Check prints each result and counts the failures, which wmain turns into the exit code. The
// order of steps matters, since later checks rely on the port state, list entries and script left
// by earlier ones, and the device call log is read after the program has ended.
const wchar_t kCaption[] = L"MRK-4400 图像信息采集演示程序";
// The system's class for dialogs, message boxes included, so a search also needs the caption to
// tell the two apart.
const wchar_t kDialogClass[] = L"#32770";

// Raised by Check alone; wmain reports it and exits with 1 when it is not zero.
int failures = 0;

std::string Utf8(const std::wstring& text) {
  // WideCharToMultiByte treats a length of zero as an error, so empty text returns before the
  // call.
  if (text.empty()) return std::string();
  // The first call only measures. The length is passed explicitly, so the count has no terminator
  // and fits the string exactly.
  int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                   nullptr, nullptr);
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], length, nullptr,
                      nullptr);
  return out;
}

// Line breaks shown as \r\n, so a mismatch prints on one line.
std::string Printable(const std::wstring& text) {
  std::string out;
  for (char c : Utf8(text)) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else
      out += c;
  }
  return out;
}

void Check(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  // Flushed line by line, so the results so far are not lost in a buffer if a later step hangs.
  std::fflush(stdout);
  if (!ok) ++failures;
}

void CheckText(const std::wstring& actual, const std::wstring& expected, const std::string& what) {
  Check(actual == expected, what + ": \"" + Printable(actual) +
                                (actual == expected ? "\"" : "\", expected \"" + Printable(expected) + "\""));
}

template <typename Condition>
bool WaitUntil(Condition condition, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (condition()) return true;
    // Unsigned subtraction stays right when the tick count wraps to zero. The condition is tested
    // at least once, even with a timeout of 0, and again after each 50 ms sleep.
    if (GetTickCount() - start >= timeoutMs) return false;
    Sleep(50);
  }
}

std::wstring TextOf(HWND window) {
  DWORD_PTR length = 0;
  // GetWindowText cannot read a control in another process, so the text is fetched by message,
  // with a timeout in case the demo hangs. "?" keeps a missing answer apart from empty text, which
  // one check waits for.
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length)) return L"?";
  // One more than the reported length, for the terminator. The zero fill leaves the text empty if
  // the second message gets no answer.
  std::vector<wchar_t> text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                      SMTO_ABORTIFHUNG, 5000, &copied);
  return std::wstring(text.data());
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  return name;
}

// The first line of the log pane: the newest message.
std::wstring TopLine(HWND dialog) {
  std::wstring log = TextOf(GetDlgItem(dialog, 1006));
  // With no line break find gives npos, and substr then returns the whole text.
  return log.substr(0, log.find(L"\r\n"));
}

void Click(HWND dialog, int id) {
  DWORD_PTR result = 0;
  // The click is sent, not posted, so the call returns after the button's handler has run or after
  // 30 seconds. That is why callers can read the log and the states straight after it.
  SendMessageTimeoutW(GetDlgItem(dialog, id), BM_CLICK, 0, 0, SMTO_NORMAL, 30000, &result);
}

// "E" or "-" for 1000, 1001, 1002, 1003, 1004.
std::string CommandStates(HWND dialog) {
  std::string states;
  for (int id : {1000, 1001, 1002, 1003, 1004}) states += IsWindowEnabled(GetDlgItem(dialog, id)) ? 'E' : '-';
  return states;
}

void CheckStates(HWND dialog, const char* expected, const std::string& when) {
  const std::string states = CommandStates(dialog);
  Check(states == expected,
        when + ": 1000..1004 " + states + (states == expected ? "" : ", expected " + std::string(expected)));
}

HWND FindDemoDialog() { return FindWindowW(kDialogClass, kCaption); }

BOOL CALLBACK CountDemoDialog(HWND window, LPARAM counter) {
  wchar_t title[128] = L"";
  GetWindowTextW(window, title, 128);
  if (std::wcscmp(title, kCaption) == 0 && IsWindowVisible(window)) ++*reinterpret_cast<int*>(counter);
  // TRUE carries the enumeration on, so a second dialog is counted too.
  return TRUE;
}

int CountDemoDialogs() {
  int count = 0;
  EnumWindows(CountDemoDialog, reinterpret_cast<LPARAM>(&count));
  return count;
}

struct Program {
  HANDLE process = nullptr;
  DWORD id = 0;
};

// Starts the demo with its own folder as the working folder. On failure the process handle stays
// null, which WaitForExit and Kill both accept; otherwise the caller holds the handle until one of
// them closes it.
Program Start(const std::wstring& folder) {
  std::wstring exe = folder + L"\\VelmoraDemo.exe";
  // CreateProcessW may write into the command line, so it needs a modifiable string. The quotes
  // keep a folder name with spaces in one argument.
  std::wstring commandLine = L"\"" + exe + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  Program program;
  if (CreateProcessW(exe.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                     &startup, &info)) {
    CloseHandle(info.hThread);
    program.process = info.hProcess;
    program.id = info.dwProcessId;
  }
  return program;
}

// Waits for the program to end; its exit code, or -1 when it did not end.
long WaitForExit(Program& program, DWORD timeoutMs) {
  if (!program.process) return -1;
  // A timeout leaves the handle open, so a following Kill can still end the program. After a
  // normal end the handle is closed and cleared, and Kill does nothing.
  if (WaitForSingleObject(program.process, timeoutMs) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(program.process, &code);
  CloseHandle(program.process);
  program.process = nullptr;
  return static_cast<long>(code);
}

// Callers run this after WaitForExit whatever the outcome; it acts only if the handle is still
// held, and the inner wait then closes it.
void Kill(Program& program) {
  if (!program.process) return;
  TerminateProcess(program.process, 99);
  WaitForExit(program, 5000);
}

// Carries the search terms into the EnumWindows callback and the match back out. EnumWindows
// returns after the last callback, so a local object is enough.
struct WindowSearch {
  DWORD processId;
  const wchar_t* className;
  const wchar_t* caption;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM argument) {
  WindowSearch& search = *reinterpret_cast<WindowSearch*>(argument);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search.processId || !IsWindowVisible(window)) return TRUE;
  if (ClassOf(window) != search.className) return TRUE;
  wchar_t title[128] = L"";
  GetWindowTextW(window, title, 128);
  if (std::wcscmp(title, search.caption) != 0) return TRUE;
  search.found = window;
  // FALSE stops the enumeration at the first match; the TRUE returns above move on to the next
  // window.
  return FALSE;
}

// The shown top-level window of a process with this class and caption.
HWND FindWindowOf(DWORD processId, const wchar_t* className, const wchar_t* caption) {
  WindowSearch search{processId, className, caption, nullptr};
  EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Replaces the whole script. The runs also call this while the demo is open, to change what the
// device answers next.
void WriteScript(const std::wstring& folder, const char* script) {
  FILE* file = _wfopen((folder + L"\\fake-device.txt").c_str(), L"wb");
  if (!file) return;
  std::fputs(script, file);
  std::fclose(file);
}

std::vector<std::string> ReadLines(const std::wstring& path) {
  std::vector<std::string> lines;
  FILE* file = _wfopen(path.c_str(), L"rb");
  if (!file) return lines;
  char line[512];
  // A line longer than the buffer would come back as several entries. A missing file gives an
  // empty list, which the callers' checks then report as failures.
  while (std::fgets(line, sizeof line, file)) {
    std::string text(line);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    lines.push_back(text);
  }
  std::fclose(file);
  return lines;
}

// ---- the dialog as template 102 lays it out ------------------------------

// Dialog base units of the template's font, as the dialog manager computes
// them: the average width of the 52 letters and the font's height.
SIZE DialogBaseUnits() {
  HDC screen = GetDC(nullptr);
  LOGFONTW font{};
  // A negative height asks for the character height, without internal leading. At 96 dpi, 9 points
  // give -(9 * 96 / 72) = -12.
  font.lfHeight = -MulDiv(9, GetDeviceCaps(screen, LOGPIXELSY), 72);
  font.lfCharSet = DEFAULT_CHARSET;
  std::wcscpy(font.lfFaceName, L"宋体");
  HFONT handle = CreateFontIndirectW(&font);
  HGDIOBJ previous = SelectObject(screen, handle);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  const wchar_t letters[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  SIZE extent{};
  GetTextExtentPoint32W(screen, letters, 52, &extent);
  // The font has to leave the device context before it can be deleted.
  SelectObject(screen, previous);
  DeleteObject(handle);
  ReleaseDC(nullptr, screen);
  // Dividing by 26 gives twice the average width of the 52 letters, so adding 1 and halving rounds
  // to nearest: 338 pixels give 13, then (13 + 1) / 2 = 7.
  return SIZE{(extent.cx / 26 + 1) / 2, metrics.tmHeight};
}

// One row of the expected layout. Position and size are in dialog units and are scaled before
// comparing; a height of 0 means the height is not checked.
struct ExpectedControl {
  int id;
  const wchar_t* className;
  const wchar_t* text;
  int x, y, width, height;  // dialog units
  DWORD styleSet;           // these style bits are set
  DWORD styleClear;         // these are not
  bool visible;
};

// Shared by both panes. The table tells them apart by the scroll bar: 1006 must have WS_VSCROLL
// and 1005 must not.
const DWORD kEditStyle = ES_MULTILINE | ES_AUTOHSCROLL | ES_READONLY;

// In tab order.
const ExpectedControl kControls[] = {
    {1000, L"Button", L"打开端口(&O)", 7, 7, 66, 16, WS_TABSTOP, BS_DEFPUSHBUTTON, true},
    {1001, L"Button", L"关闭端口(&C)", 111, 7, 65, 15, WS_TABSTOP, BS_DEFPUSHBUTTON, true},
    {2, L"Button", L"退出(&E)", 221, 7, 65, 15, WS_TABSTOP, BS_DEFPUSHBUTTON, true},
    {1002, L"Button", L"读取图像(&R)", 7, 34, 66, 16, WS_TABSTOP, BS_DEFPUSHBUTTON, true},
    {1003, L"ComboBox", L"", 88, 35, 115, 0, CBS_DROPDOWNLIST | WS_TABSTOP, CBS_SORT, true},
    {1004, L"Button", L"打开图像(&P)", 221, 33, 65, 16, WS_TABSTOP, BS_DEFPUSHBUTTON, true},
    {1005, L"Edit", L"", 150, 64, 136, 88, kEditStyle, WS_TABSTOP | WS_VSCROLL, true},
    {1, L"Button", L"确定", 171, 73, 50, 14, 0, WS_TABSTOP, false},
    {1006, L"Edit", L"", 7, 64, 137, 88, kEditStyle | WS_VSCROLL, WS_TABSTOP, true},
};

// One pixel either way, to absorb rounding between dialog units and pixels.
bool Near(long actual, long expected) { return actual >= expected - 1 && actual <= expected + 1; }

// The program icon is icon group 128 of the executable (the caption and the
// taskbar show it; see the screenshot).
void CheckIconResource(const std::wstring& folder) {
  // Mapped as data, so none of the program's code runs in this process. Resource type 14 is an
  // icon group.
  HMODULE exe = LoadLibraryExW((folder + L"\\VelmoraDemo.exe").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  Check(exe && FindResourceW(exe, MAKEINTRESOURCEW(128), MAKEINTRESOURCEW(14)), "icon resource 128");
  if (exe) FreeLibrary(exe);
}

void CheckLayout(HWND dialog) {
  CheckText(TextOf(dialog), kCaption, "caption");
  const LONG style = GetWindowLongW(dialog, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(dialog, GWL_EXSTYLE);
  const DWORD frame = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_POPUP;
  // All the frame bits must be present together, hence the comparison with the mask rather than a
  // test for non-zero.
  Check((style & frame) == frame && !(style & WS_MAXIMIZEBOX) && !(style & WS_THICKFRAME),
        "dialog: caption, system menu, minimise box, fixed frame");
  Check((exStyle & WS_EX_APPWINDOW) && (exStyle & WS_EX_DLGMODALFRAME),
        "dialog: taskbar button, modal frame");

  const SIZE units = DialogBaseUnits();
  RECT client{};
  GetClientRect(dialog, &client);
  // Horizontal units are quarters of the base width and vertical ones eighths of the base height.
  // With a base of 6 x 12, 293 x 162 units become 440 x 243 pixels.
  Check(Near(client.right, MulDiv(293, units.cx, 4)) && Near(client.bottom, MulDiv(162, units.cy, 8)),
        "dialog: client area 293 x 162 dialog units (" + std::to_string(client.right) + " x " +
            std::to_string(client.bottom) + " px)");

  std::vector<int> tabOrder;
  // Walks the children in sibling order, which is the order Tab follows. Comparing the whole list
  // also catches a missing, extra or repeated control.
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    tabOrder.push_back(GetDlgCtrlID(child));
  std::vector<int> expectedOrder;
  for (const ExpectedControl& expected : kControls) expectedOrder.push_back(expected.id);
  Check(tabOrder == expectedOrder, "controls in tab order 1000, 1001, 2, 1002, 1003, 1004, 1005, 1, 1006");

  for (const ExpectedControl& expected : kControls) {
    const std::string name = "control " + std::to_string(expected.id);
    HWND control = GetDlgItem(dialog, expected.id);
    if (!control) {
      // A missing control counts as one failure and the loop goes on, so the remaining controls
      // are still checked.
      Check(false, name + " exists");
      continue;
    }
    Check(ClassOf(control) == expected.className, name + ": class " + Utf8(ClassOf(control)));
    // Wrapping one side in std::wstring compares the characters; two plain pointers would compare
    // addresses.
    if (expected.className != std::wstring(L"ComboBox"))
      CheckText(TextOf(control), expected.text, name + ": text");
    const LONG controlStyle = GetWindowLongW(control, GWL_STYLE);
    // Either form of border is accepted, the plain style bit or the sunken extended style.
    const bool bordered =
        (controlStyle & WS_BORDER) || (GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    bool styleOk = (static_cast<DWORD>(controlStyle) & expected.styleSet) == expected.styleSet &&
                   (static_cast<DWORD>(controlStyle) & expected.styleClear) == 0;
    // A button's kind is a number in the low four bits, not a set of flags, so the hidden default
    // button is compared through that mask.
    if (expected.id == 1) styleOk = styleOk && (controlStyle & 0xF) == BS_DEFPUSHBUTTON;
    if (expected.className == std::wstring(L"Edit")) styleOk = styleOk && bordered;
    // (The drop-down part of 1003 shows its vertical scroll bar only once
    // the entries need it, so its style bit is not checked here.)
    if (expected.id == 1003) styleOk = styleOk && (controlStyle & 3) == CBS_DROPDOWNLIST;
    Check(styleOk, name + ": style");
    // IsWindowVisible also depends on the parent being shown, so this needs the dialog on screen,
    // which the caller waits for first.
    Check((IsWindowVisible(control) != FALSE) == expected.visible,
          name + (expected.visible ? ": shown" : ": hidden"));
    RECT place{};
    GetWindowRect(control, &place);
    // Turns the screen rectangle into the dialog's client coordinates, treating it as two points,
    // since the template's positions are relative to the client area.
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    bool placed = Near(place.left, MulDiv(expected.x, units.cx, 4)) &&
                  Near(place.top, MulDiv(expected.y, units.cy, 8)) &&
                  Near(place.right - place.left, MulDiv(expected.width, units.cx, 4));
    // A combo box takes its closed height from its font, so its row holds 0 and this check is
    // skipped.
    if (expected.height)
      placed = placed && Near(place.bottom - place.top, MulDiv(expected.height, units.cy, 8));
    Check(placed, name + ": at " + std::to_string(expected.x) + ", " + std::to_string(expected.y) + " size " +
                      std::to_string(expected.width) + " x " + std::to_string(expected.height));
  }
}

// ---- the runs --------------------------------------------------------------

void CheckMissingLibrary(const std::wstring& folder) {
  Program program = Start(folder);
  Check(program.process != nullptr, "without VelmoraDll.dll: started");
  HWND box = nullptr;
  // The assignment inside the condition keeps the handle that ended the wait. Searching by process
  // id avoids taking another program's message box.
  WaitUntil([&] { return (box = FindWindowOf(program.id, kDialogClass, L"VelmoraDemo")) != nullptr; }, 15000);
  Check(box != nullptr, "without VelmoraDll.dll: message box captioned VelmoraDemo");
  if (box) {
    // A message box gives its text the control id 0xFFFF.
    CheckText(TextOf(GetDlgItem(box, 0xFFFF)), L"加载动态库'VelmoraDll'失败",
              "without VelmoraDll.dll: message");
    Check(FindWindowOf(program.id, kDialogClass, kCaption) == nullptr,
          "without VelmoraDll.dll: no dialog shown");
    // Posted, so the driver does not wait inside a program that is about to end; the exit itself
    // is awaited below.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
  }
  Check(WaitForExit(program, 10000) == 0, "without VelmoraDll.dll: ends with exit code 0 after OK");
  Kill(program);
}

// Pairs with the status text below: the second status number is 1 here and the pane must read 抬起,
// while the later all-zero script must give 正常.
const char kIdleScript[] = "open 1\nstatus 0 1 0 0 0 0 0 0\nread 1\n";
const wchar_t kIdleStatusText[] =
    L"打印头:抬起\r\n扫描上盖:关闭\r\n校验:正常\r\n纸张:正常\r\n色带:正常\r\n卡:正常\r\n设备:空闲";

void CheckWorkingDialog(const std::wstring& folder) {
  WriteScript(folder, kIdleScript);
  // Removes an earlier run's log, so old entries cannot satisfy the checks at the end.
  DeleteFileW((folder + L"\\fake-device.log").c_str());
  Program program = Start(folder);
  HWND dialog = nullptr;
  // This search goes by class and caption in any process, so another open copy of the demo would
  // be taken for the one just started.
  WaitUntil([&] { return (dialog = FindDemoDialog()) != nullptr && IsWindowVisible(dialog); }, 20000);
  Check(dialog != nullptr, "dialog found by its caption");
  if (!dialog) {
    Kill(program);
    return;
  }
  CheckLayout(dialog);
  CheckIconResource(folder);
  CheckStates(dialog, "E----", "opened");
  Check(IsWindowEnabled(GetDlgItem(dialog, 2)) != FALSE, "opened: exit button enabled");

  Click(dialog, 1000);
  CheckText(TopLine(dialog), L"打开端口成功!", "open port: log");
  CheckStates(dialog, "-EE--", "open port");
  // The wait's result is dropped on purpose: the CheckText after it reports a timeout and prints
  // the text actually shown.
  WaitUntil([&] { return TextOf(GetDlgItem(dialog, 1005)) == kIdleStatusText; }, 5000);
  CheckText(TextOf(GetDlgItem(dialog, 1005)), kIdleStatusText, "status pane 1005");

  // A second start: the running copy comes forward, restored, and no
  // second dialog appears.
  ShowWindow(dialog, SW_MINIMIZE);
  // The window must really be minimised before the second start, or the later check for a restored
  // window would prove nothing.
  WaitUntil([&] { return IsIconic(dialog) != FALSE; }, 3000);
  Program second = Start(folder);
  Check(WaitForExit(second, 15000) == 0, "second start: ends by itself with exit code 0");
  Kill(second);
  Check(CountDemoDialogs() == 1, "second start: still one dialog");
  Check(WaitUntil([&] { return !IsIconic(dialog); }, 5000), "second start: the running copy is restored");

  Click(dialog, 1002);
  WaitUntil([&] { return TopLine(dialog) == L"读取图像成功!"; }, 5000);
  CheckText(TopLine(dialog), L"读取图像成功!", "read picture: log");
  DWORD_PTR entries = 0;
  // The count stays 0 if the dialog does not answer, so the check fails instead of passing on
  // stale data.
  SendMessageTimeoutW(GetDlgItem(dialog, 1003), CB_GETCOUNT, 0, 0, SMTO_ABORTIFHUNG, 5000, &entries);
  Check(entries == 1, "read picture: one list entry");
  CheckText(TextOf(GetDlgItem(dialog, 1003)), L"1", "read picture: entry 1 selected");
  CheckStates(dialog, "-EEEE", "read picture");

  // A read with no card waits for the unit on a thread of its own: the
  // dialog shows that it reads, answers and shows the monitor's status
  // meanwhile, then gives the reason.
  WriteScript(folder, "open 1\nstatus 0 0 0 0 0 0 0 0\nread fail 7 2500\n");
  Click(dialog, 1002);
  Check(WaitUntil([&] { return TopLine(dialog) == L"正在读取图像..."; }, 1000),
        "read with no card: busy at once");
  // Has to run while the read is still pending, before the waits below let it finish.
  CheckStates(dialog, "-----", "read with no card: commands disabled while it reads");
  DWORD_PTR answer = 0;
  const DWORD asked = GetTickCount();
  // WM_NULL does nothing, so the time to its answer measures only whether the dialog's thread is
  // handling messages.
  const bool answered = SendMessageTimeoutW(dialog, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) != 0;
  Check(answered && GetTickCount() - asked < 1000, "read with no card: the dialog answers while it waits");
  // The idle script gave 抬起 in this place, so 正常 at the start of the pane shows a status taken
  // after the script was changed, with the read still pending.
  Check(WaitUntil([&] { return TextOf(GetDlgItem(dialog, 1005)).find(L"打印头:正常") == 0; }, 2000),
        "read with no card: the status pane follows the monitor meanwhile");
  Check(WaitUntil([&] { return TopLine(dialog) == L"读取图像失败! 未检测到卡片"; }, 6000),
        "read with no card: the reason after the message");
  CheckStates(dialog, "-EEEE", "after the read with no card");
  WriteScript(folder, kIdleScript);

  // Enter does nothing.
  PostMessageW(dialog, WM_KEYDOWN, VK_RETURN, 0);
  PostMessageW(dialog, WM_KEYUP, VK_RETURN, 0);
  // There is no event to wait for when nothing should happen, so a fixed pause gives the dialog
  // time to react wrongly.
  Sleep(300);
  Check(IsWindow(dialog) && IsWindowVisible(dialog), "Enter: the dialog stays open");

  Click(dialog, 1001);
  // Taken after the click has returned, so the handler's own time is not counted.
  const DWORD clicked = GetTickCount();
  Check(WaitUntil([&] { return TopLine(dialog) == L"正在关闭端口..."; }, 1000),
        "close port: \"正在关闭端口...\" at once");
  CheckStates(dialog, "-EEEE", "close port clicked");
  const bool closed = WaitUntil([&] { return TopLine(dialog) == L"关闭端口成功!"; }, 10000);
  const DWORD took = GetTickCount() - clicked;
  // The lower bound shows that the closing message did not come at once; the upper one leaves room
  // for a slow machine and the 50 ms polling.
  Check(closed && took >= 2700 && took <= 6000,
        "close port: \"关闭端口成功!\" after " + std::to_string(took) + " ms (about 3000)");
  // Polled separately, because the pane may be emptied slightly after the message appears.
  Check(WaitUntil([&] { return TextOf(GetDlgItem(dialog, 1005)).empty(); }, 1000),
        "close port: status pane empty");
  CheckStates(dialog, "E----", "port closed");

  // Opened again: the list keeps its entry and is enabled at once. Esc
  // then ends the program, and the open port is closed before the device
  // library is freed.
  Click(dialog, 1000);
  CheckStates(dialog, "-EEEE", "opened again");
  PostMessageW(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
  // Posted keys pass through the demo's message loop, where dialog keys are handled; sent ones
  // would go straight to the window procedure.
  PostMessageW(dialog, WM_KEYUP, VK_ESCAPE, 0);
  Check(WaitForExit(program, 10000) == 0, "Esc: the program ends with exit code 0");
  Kill(program);

  // Read after the program has ended, so the log also holds the calls made during shutdown.
  const std::vector<std::string> calls = ReadLines(folder + L"\\fake-device.log");
  bool readName = false;
  for (const std::string& call : calls) readName = readName || call == "ReadPictureDataToBmp 1.bmp 0 80";
  Check(readName, "the device library was asked for 1.bmp, mode 0, threshold 80");
  const size_t n = calls.size();
  // The size test comes first because n - 2 would wrap around on an unsigned value with fewer than
  // two entries.
  Check(n >= 2 && calls[n - 2] == "CloseUSBPort" && calls[n - 1] == "detach free",
        "at the end: CloseUSBPort, then the library is freed (" +
            (n >= 2 ? calls[n - 2] + ", " + calls[n - 1] : std::string("no calls")) + ")");
}

// Prepares the dialog for a screenshot: the port is opened and pictures are read twice with
// different scripts, each click followed by a wait for its result. Nothing is checked here.
void Pose(const std::wstring& folder) {
  WriteScript(folder, "open 1\nstatus 0 1 0 0 1 0 0 0\nread 1\n");
  Program program = Start(folder);
  HWND dialog = nullptr;
  WaitUntil([&] { return (dialog = FindDemoDialog()) != nullptr && IsWindowVisible(dialog); }, 20000);
  if (!dialog) return;
  Click(dialog, 1000);
  Click(dialog, 1002);
  WaitUntil([&] { return TopLine(dialog) == L"读取图像成功!"; }, 5000);
  WriteScript(folder, "open 1\nstatus 0 1 0 0 1 0 0 0\nread 2\n");
  Click(dialog, 1002);
  // The first read ended with the same top line, so the read button must be enabled again too; the
  // commands are disabled while a read runs.
  WaitUntil([&] { return TopLine(dialog) == L"读取图像成功!" && IsWindowEnabled(GetDlgItem(dialog, 1002)); },
            5000);
  WaitUntil([&] { return !TextOf(GetDlgItem(dialog, 1005)).empty(); }, 5000);
  // The marker holds the dialog's place on the screen: "width height x y".
  RECT place{};
  GetWindowRect(dialog, &place);
  // Written after all the waits, so the file's appearance can serve as the signal that the dialog
  // is ready.
  FILE* marker = _wfopen((folder + L"\\posed").c_str(), L"wb");
  if (marker) {
    std::fprintf(marker, "%ld %ld %ld %ld\n", place.right - place.left, place.bottom - place.top, place.left,
                 place.top);
    std::fclose(marker);
  }
  // Keeps the driver running for as long as the dialog is open.
  WaitForExit(program, INFINITE);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 3 && std::wstring(argv[1]) == L"pose") {
    Pose(argv[2]);
    return 0;
  }
  // Wrong arguments exit with 2, which keeps them apart from failed checks, which exit with 1.
  if (argc != 4 || std::wstring(argv[1]) != L"test") {
    std::fprintf(stderr, "usage: demo_driver test APP_FOLDER NO_DLL_FOLDER | pose APP_FOLDER\n");
    return 2;
  }
  // Runs first and ends or kills its program, so no window of it is left when the next run
  // searches by caption.
  CheckMissingLibrary(argv[3]);
  CheckWorkingDialog(argv[2]);
  std::printf("%s: %d failed\n", failures ? "FAILED" : "PASSED", failures);
  return failures ? 1 : 0;
}
