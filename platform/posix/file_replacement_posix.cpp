// The steps of a file replacement on POSIX systems (replacement_steps.h):
// lstat to look at the name (a link is not followed, a FIFO is never
// opened), an exclusive open that follows no link, fsync, rename.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/failure.h"
#include "replacement_steps.h"

namespace platform {
namespace replacement {
namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask, as for any new file
constexpr mode_t kPermissionBits = 0777;

int Descriptor(FileHandle file) { return static_cast<int>(file); }

// errno in words, sorted by kind; false, so a failing step can end with it.
bool NoteErrno(int error) {
  const FailureKind kind = error == ENOENT || error == ENOTDIR                   ? FailureKind::kNotFound
                           : error == EACCES || error == EPERM || error == EROFS ? FailureKind::kAccessDenied
                                                                                 : FailureKind::kOther;
  NoteFailure(kind, std::strerror(error));
  return false;
}

}  // namespace

NameFacts ExamineName(const char* path) {
  NameFacts facts;
  struct stat info;
  if (lstat(path, &info) != 0) return facts;  // free, or unreachable: the create will tell
  if (S_ISLNK(info.st_mode)) {
    facts.kind = NameKind::kLink;
  } else if (S_ISDIR(info.st_mode)) {
    facts.kind = NameKind::kRefused;
    facts.refusal = "a folder has that name";
  } else if (!S_ISREG(info.st_mode)) {
    facts.kind = NameKind::kRefused;
    facts.refusal = "a FIFO, device or socket has that name; it was not opened";
  } else if (access(path, W_OK) != 0 && errno != ENOENT) {
    facts.kind = NameKind::kRefused;  // a file this process could not have written in place
    facts.refusal = "the file there is read-only";
  } else {
    facts.kind = NameKind::kFile;
    facts.permissionBits = static_cast<std::uint32_t>(info.st_mode & kPermissionBits);
  }
  return facts;
}

FileHandle CreateExclusively(const char* name, const NameFacts& replaced, bool* taken) {
  *taken = false;
  const int file = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kNewFileMode);
  if (file < 0) {
    *taken = errno == EEXIST;
    NoteErrno(errno);
    return kInvalidFile;
  }
  // Where the file system keeps no modes (FAT) this fails; the file then
  // has what every file there has.
  if (replaced.kind == NameKind::kFile) (void)fchmod(file, static_cast<mode_t>(replaced.permissionBits));
  return static_cast<FileHandle>(file);
}

bool FlushAndClose(FileHandle file) {
  bool flushed;
  do {
    flushed = fsync(Descriptor(file)) == 0;
  } while (!flushed && errno == EINTR);
  // Linux releases the descriptor even when close reports an error; the
  // error (a delayed write failure) still means the data may be lost.
  const int flushError = flushed ? 0 : errno;
  const bool closed = close(Descriptor(file)) == 0;
  if (!flushed) return NoteErrno(flushError);
  return closed || NoteErrno(errno);
}

void CloseQuietly(FileHandle file) { close(Descriptor(file)); }

bool RenameOver(const char* from, const char* to) { return rename(from, to) == 0 || NoteErrno(errno); }

void RemoveQuietly(const char* name) { unlink(name); }

std::uint32_t ProcessNumber() { return static_cast<std::uint32_t>(getpid()); }

}  // namespace replacement
}  // namespace platform
