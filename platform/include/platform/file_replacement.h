// Writing a file under a name so that whoever opens the name sees either
// what was there before or the whole new file, never a part of it.
//
// The bytes go into a new temporary file beside the name (the same
// folder: "<name>.~XXXXXXXX.tmp"), created exclusively, so that no link or
// other file is ever reached through it; once they are all written and
// flushed to the disk, the temporary file is renamed over the name (rename
// on POSIX, MoveFileExA with MOVEFILE_REPLACE_EXISTING on Windows). A
// link at the name is replaced, not followed. A folder, a pipe, a device
// or a socket at the name is refused without being opened, and so is a
// file that this process could not have written in place (read-only). On
// any failure the temporary file is removed and the name keeps what it
// had. On POSIX a file that is replaced hands its permission bits on to
// its successor, so a picture its owner made private stays private.
//
// Every write goes through the platform backend's writeFile entry, so a
// test can make the file system run full at any byte
// (platform/testing/file_write_limit.h).
#pragma once

#include <cstddef>

#include "platform/platform.h"

namespace platform {

// Each way a replacement ends; all but kReplaced leave the name untouched.
enum class FileReplaceResult {
  kReplaced,     // the complete new file has the name
  kNameRefused,  // a folder, pipe, device, socket or read-only file has the name
  kNotCreated,   // no temporary file could be made beside the name
  kWriteFailed,  // a write or the flush fell short (file system full, I/O error)
  kNotRenamed,   // the complete file could not take the name
};

// One replacement, from the name's check to the rename. Write the bytes in
// order, then Finish. A replacement that is destroyed unfinished is
// abandoned: its temporary file is removed.
class FileReplacement {
 public:
  // Checks the name and creates the temporary file beside it.
  explicit FileReplacement(const char* path);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Appends count bytes (gathered into writes of kBufferBytes, so that
  // many small pieces cost few system calls). False once anything has
  // failed; the failure is kept for Finish, and later writes do nothing.
  bool Write(const void* data, std::size_t count);

  static constexpr std::size_t kBufferBytes = 16384;

  // Flushes, closes and renames the file over the name, or, after any
  // failure, removes it. The first failure is the result.
  FileReplaceResult Finish();

 private:
  void Abandon();
  bool WriteThrough(const unsigned char* data, std::size_t count);

  const char* path_;
  char* temporaryName_ = nullptr;
  FileHandle file_ = kInvalidFile;
  FileReplaceResult result_ = FileReplaceResult::kReplaced;
  bool finished_ = false;
  std::size_t buffered_ = 0;
  unsigned char buffer_[kBufferBytes];
};

}  // namespace platform
