// Child processes on Windows (see platform/child_process.h): CreateProcessW
// with an inheritable pipe as the child's standard output, the command
// line quoted as the C runtime splits it again.
#include "platform/child_process.h"

#include <windows.h>

namespace platform {

struct ChildRecord {
  HANDLE process;
  HANDLE output;  // the read end of the child's standard output
};

namespace {

std::wstring Widen(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

// One argument as CommandLineToArgvW and the C runtime read it back:
// quoted, backslashes doubled before a quote and at the end.
void AppendQuoted(const std::wstring& argument, std::wstring& line) {
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(2 * backslashes, L'\\');
  line += L'"';
}

std::string SystemError(const char* what) {
  return std::string(what) + " (error " + std::to_string(GetLastError()) + ")";
}

}  // namespace

ChildHandle StartChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                              std::string* error) {
  SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    *error = SystemError("cannot make a pipe");
    return nullptr;
  }
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
  std::wstring line;
  AppendQuoted(Widen(program), line);
  for (const std::string& argument : arguments) {
    line += L' ';
    AppendQuoted(Widen(argument), line);
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(Widen(program).c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  CloseHandle(writeEnd);
  if (!started) {
    *error = SystemError(("cannot start " + program).c_str());
    CloseHandle(readEnd);
    return nullptr;
  }
  CloseHandle(process.hThread);
  return new ChildRecord{process.hProcess, readEnd};
}

int ReadChildOutput(ChildHandle child, char* buffer, int size) {
  if (child == nullptr || size <= 0) return 0;
  DWORD got = 0;
  if (!ReadFile(child->output, buffer, static_cast<DWORD>(size), &got, nullptr)) return 0;
  return static_cast<int>(got);
}

int WaitChildProcess(ChildHandle child) {
  if (child == nullptr) return -1;
  CloseHandle(child->output);
  WaitForSingleObject(child->process, INFINITE);
  DWORD status = 0;
  const bool ended = GetExitCodeProcess(child->process, &status) != FALSE;
  CloseHandle(child->process);
  delete child;
  return ended ? static_cast<int>(status) : -1;
}

std::string RunningProgramPath() {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::string();
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, path, static_cast<int>(length), &narrow[0], bytes, nullptr, nullptr);
  return narrow;
}

}  // namespace platform
