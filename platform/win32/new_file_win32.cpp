// Short-lived files on Windows: CREATE_NEW, marked temporary, with a
// security descriptor of their own that lets the user of the process, and
// nobody else, at the file. The folder the file lands in is the caller's
// (the current folder for the snapshot), and its inherited ACL may well
// let other users read what is created there (a shared folder, a public
// one); the temporary attribute changes only how the file is cached. So
// the DACL is given explicitly: one ACE, all access for the process's
// user, protected from the folder's inheritable ACEs. When that
// descriptor cannot be built, no file is created.
#include "platform/new_file.h"

#include <windows.h>

#include <vector>

namespace platform {
namespace {

HANDLE AsHandle(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// The user the process runs as (the thread's, when it impersonates).
bool CurrentUser(std::vector<unsigned char>* tokenUser) {
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
      !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    return false;
  }
  DWORD bytes = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &bytes);
  bool found = bytes > 0;
  if (found) {
    tokenUser->resize(bytes);
    found = GetTokenInformation(token, TokenUser, tokenUser->data(), bytes, &bytes) != FALSE;
  }
  CloseHandle(token);
  return found;
}

// An owner-only security descriptor; its ACL lives in *acl.
bool OwnerOnlyDescriptor(SECURITY_DESCRIPTOR* descriptor, std::vector<unsigned char>* tokenUser,
                         std::vector<unsigned char>* acl) {
  if (!CurrentUser(tokenUser)) return false;
  PSID user = reinterpret_cast<TOKEN_USER*>(tokenUser->data())->User.Sid;
  acl->resize(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + GetLengthSid(user));
  PACL list = reinterpret_cast<PACL>(acl->data());
  return InitializeAcl(list, static_cast<DWORD>(acl->size()), ACL_REVISION) &&
         AddAccessAllowedAce(list, ACL_REVISION, FILE_ALL_ACCESS, user) &&
         InitializeSecurityDescriptor(descriptor, SECURITY_DESCRIPTOR_REVISION) &&
         SetSecurityDescriptorDacl(descriptor, TRUE, list, FALSE) &&
         SetSecurityDescriptorControl(descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
}

}  // namespace

FileHandle CreateNewTemporaryFile(const char* path) {
  if (path == nullptr) return kInvalidFile;
  SECURITY_DESCRIPTOR descriptor;
  std::vector<unsigned char> tokenUser, acl;
  if (!OwnerOnlyDescriptor(&descriptor, &tokenUser, &acl)) return kInvalidFile;
  SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
  const HANDLE file =
      CreateFileA(path, GENERIC_WRITE, 0, &attributes, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
  return reinterpret_cast<FileHandle>(file);
}

bool WriteNewFile(FileHandle file, const void* data, std::uint32_t count) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  while (count > 0) {
    DWORD done = 0;
    if (!WriteFile(AsHandle(file), bytes, count, &done, nullptr) || done == 0) return false;
    bytes += done;
    count -= done;
  }
  return true;
}

void CloseNewFile(FileHandle file) { CloseHandle(AsHandle(file)); }

}  // namespace platform
