// The user's private folder and files on Windows (see user_files.h):
// %LOCALAPPDATA%\Velmora, folders and files made with the default security,
// which they inherit from the user's profile, through the wide-character
// calls so that a user name outside the ANSI code page works too.
#include "platform/user_files.h"

#include <windows.h>

#include <string>

namespace platform {
namespace {

// Measures first, then converts. The length -1 makes both calls count the terminator, so "ab"
// measures 3 and is resized to 2. Malformed UTF-8 gives an empty string, which the callers below
// take as failure.
std::wstring Widen(const std::string& text) {
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), -1, nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.c_str(), -1, &wide[0], length);
  wide.resize(static_cast<size_t>(length) - 1);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, &text[0], length, nullptr, nullptr);
  text.resize(static_cast<size_t>(length) - 1);
  return text;
}

}  // namespace

bool PrepareUserFolder(std::string* path) {
  wchar_t local[MAX_PATH];
  const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH);
  // An unset variable gives 0; a value too long for the buffer gives the size it needs, which is
  // at least MAX_PATH, and local is then not usable.
  if (length == 0 || length >= MAX_PATH) return false;
  const std::wstring folder = std::wstring(local, length) + L"\\Velmora";
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
  const DWORD attributes = GetFileAttributesW(folder.c_str());
  // ERROR_ALREADY_EXISTS is also what a plain file or a junction of that name produces, so the
  // attributes decide: only a real directory that is no reparse point is accepted.
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return false;
  }
  *path = Narrow(folder);
  return !path->empty();
}

// Unlike PrepareUserFolder, this fails when the folder already exists, so true means that this
// call made it.
bool CreatePrivateFolder(const std::string& path) {
  const std::wstring wide = Widen(path);
  return !wide.empty() && CreateDirectoryW(wide.c_str(), nullptr) != 0;
}

bool WritePrivateFile(const std::string& path, const std::string& text) {
  const std::wstring wide = Widen(path);
  if (wide.empty()) return false;
  // The old file is removed rather than overwritten, because CREATE_NEW below fails on any name
  // that still exists. A file that was not there is no failure.
  if (!DeleteFileW(wide.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND) return false;
  HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  const BOOL closed = CloseHandle(file);
  // Comparing with the full size also catches a text too long for a DWORD: the cast shortens the
  // count, so written cannot match.
  return wrote && closed && written == text.size();
}

void RestrictNewFilesToUser() {}

}  // namespace platform
