// The writers' files (see file_errors.h).
#include "file_errors.h"

#include <cerrno>
#include <cstring>

namespace picturefiles {

// Writes a file so that it is either complete or removed: the first failure is kept in failed_ and
// the caller's error string, and Finish gives the verdict. Callers clear errno beforehand, so 0
// here means the system gave no reason.
std::string SystemReason(int error) { return error != 0 ? std::strerror(error) : "the write fell short"; }

OutputFile::OutputFile(const std::string& path, std::string& error) : path_(path), error_(error) {
  errno = 0;
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) error_ = "cannot create " + path + ": " + SystemReason(errno);
}

// Discards a file that Finish never closed; Finish clears file_, so a finished file stays.
OutputFile::~OutputFile() {
  if (file_ != nullptr) {
    std::fclose(file_);
    std::remove(path_.c_str());
  }
}

void OutputFile::Write(const void* bytes, std::size_t count) {
  if (failed_ || file_ == nullptr || count == 0) return;
  errno = 0;
  if (std::fwrite(bytes, 1, count, file_) != count) Fail(SystemReason(errno));
}

void OutputFile::Fail(const std::string& why) {
  if (failed_) return;
  failed_ = true;
  error_ = "cannot write " + path_ + ": " + why;
}

bool OutputFile::Finish() {
  if (file_ == nullptr) return false;
  // Buffered bytes may fail only now, so flush and close both count.
  errno = 0;
  if (std::fflush(file_) != 0) Fail(SystemReason(errno));
  const bool closed = std::fclose(file_) == 0;
  if (!closed) Fail(SystemReason(errno));
  file_ = nullptr;
  if (failed_) std::remove(path_.c_str());
  return !failed_;
}

}  // namespace picturefiles
