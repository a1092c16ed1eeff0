// The steps of a file replacement on Windows (replacement_steps.h):
// GetFileAttributesA to look at the name (nothing is opened), CreateFileA
// with CREATE_NEW, FlushFileBuffers, MoveFileExA with
// MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH. The names are in the
// ANSI code page, as the device library's callers pass them; MoveFileExA
// converts them exactly as MoveFileExW's caller would have to.
//
// Devices answer to names that are no files at all: anything under
// "\\.\" (named pipes, the driver's own names), and the reserved names
// CON, PRN, AUX, NUL, COM1-9, LPT1-9 in any folder and with any
// extension. Those are refused by their spelling.
#include <windows.h>

#include <cstring>

#include "platform/failure.h"
#include "replacement_steps.h"
#include "system_error_win32.h"

namespace platform {
namespace replacement {
namespace {

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameLetters(const char* text, std::size_t length, const char* word) {
  if (std::strlen(word) != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (Upper(text[i]) != word[i]) return false;
  }
  return true;
}

// The last part of the path up to its first '.' or ':', trailing spaces
// dropped, is one of the reserved device names.
bool IsReservedDeviceName(const char* path) {
  const char* base = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '\\' || *c == '/' || (*c == ':' && c == path + 1)) base = c + 1;
  }
  std::size_t length = std::strcspn(base, ".:");
  while (length > 0 && base[length - 1] == ' ') --length;
  static const char* const kWords[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const char* word : kWords) {
    if (SameLetters(base, length, word)) return true;
  }
  const bool numbered = length == 4 && base[3] >= '1' && base[3] <= '9';
  return numbered && (SameLetters(base, 3, "COM") || SameLetters(base, 3, "LPT"));
}

bool IsDeviceNamespace(const char* path) {
  return (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/') && path[2] == '.' &&
         (path[3] == '\\' || path[3] == '/');
}

}  // namespace

NameFacts ExamineName(const char* path) {
  NameFacts facts;
  if (IsDeviceNamespace(path) || IsReservedDeviceName(path)) {
    facts.kind = NameKind::kRefused;
    facts.refusal = "the name is a device's; it was not opened";
    return facts;
  }
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return facts;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    facts.kind = NameKind::kRefused;
    facts.refusal = "a folder has that name";
  } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    facts.kind = NameKind::kLink;
  } else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    facts.kind = NameKind::kRefused;
    facts.refusal = "a device has that name; it was not opened";
  } else if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    facts.kind = NameKind::kRefused;
    facts.refusal = "the file there is read-only";
  } else {
    facts.kind = NameKind::kFile;
  }
  return facts;
}

// The new file takes the folder's inherited access rights, as any file
// created there would.
FileHandle CreateExclusively(const char* name, const NameFacts&, bool* taken) {
  *taken = false;
  const HANDLE file =
      CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    *taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    NoteSystemError();
    return kInvalidFile;
  }
  return reinterpret_cast<FileHandle>(file);
}

bool FlushAndClose(FileHandle file) {
  if (FlushFileBuffers(AsHandle(file)) == FALSE) {
    NoteSystemError();
    CloseHandle(AsHandle(file));
    return false;
  }
  return CloseHandle(AsHandle(file)) != FALSE || NoteSystemError();
}

void CloseQuietly(FileHandle file) { CloseHandle(AsHandle(file)); }

bool RenameOver(const char* from, const char* to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE ||
         NoteSystemError();
}

void RemoveQuietly(const char* name) { DeleteFileA(name); }

std::uint32_t ProcessNumber() { return static_cast<std::uint32_t>(GetCurrentProcessId()); }

}  // namespace replacement
}  // namespace platform
