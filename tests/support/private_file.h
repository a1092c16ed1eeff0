// Whether only the user of the test process may open a file: on POSIX no
// permission bit for group or others; on Windows a DACL whose every ACE
// that allows anything allows it to the process's user (or to LocalSystem,
// the operating system's own account, which Wine lists for every file).
#pragma once

#include <string>

#ifdef _WIN32
#include <aclapi.h>
#include <windows.h>

#include <vector>
#else
#include <sys/stat.h>
#endif

namespace velmora_test {

#ifdef _WIN32
inline bool IsOwnerOnlyFile(const std::string& path) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD bytes = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &bytes);
  std::vector<unsigned char> user(bytes > 0 ? bytes : 1);
  const bool known = GetTokenInformation(token, TokenUser, user.data(), bytes, &bytes) != FALSE;
  CloseHandle(token);
  if (!known) return false;
  PSID self = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;

  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                            nullptr, &descriptor) != ERROR_SUCCESS) {
    return false;
  }
  bool ownerOnly = dacl != nullptr && dacl->AceCount > 0;
  for (DWORD i = 0; ownerOnly && i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    ownerOnly = GetAce(dacl, i, &ace) != FALSE;
    if (!ownerOnly) break;
    const ACE_HEADER* header = static_cast<ACE_HEADER*>(ace);
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) continue;
    PSID allowed = &static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart;
    ownerOnly = EqualSid(allowed, self) || IsWellKnownSid(allowed, WinLocalSystemSid);
  }
  LocalFree(descriptor);
  return ownerOnly;
}
#else
inline bool IsOwnerOnlyFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && (info.st_mode & 077) == 0;
}
#endif

}  // namespace velmora_test
