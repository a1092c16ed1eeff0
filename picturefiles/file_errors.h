// Files the writers create, and what their failures say: every message
// names the file and gives the system's reason ("cannot create out/a.png:
// No such file or directory"). A file that could not be written whole is
// removed, so no truncated picture is left behind.
#pragma once

#include <cstdio>
#include <string>

namespace picturefiles {

// errno in words.
std::string SystemReason(int error);

class OutputFile {
 public:
  // Creates (or truncates) path for writing; on failure error says why.
  OutputFile(const std::string& path, std::string& error);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Opened() const { return file_ != nullptr; }
  std::FILE* Handle() { return file_; }

  // Writes all of bytes; the first failure is kept for Finish.
  void Write(const void* bytes, std::size_t count);
  // A failure found by the caller (an encoder's message).
  void Fail(const std::string& why);

  // Closes the file. True when everything was written; otherwise error
  // says why and the file is gone.
  bool Finish();

 private:
  std::string path_;
  std::string& error_;
  std::FILE* file_ = nullptr;
  bool failed_ = false;
};

}  // namespace picturefiles
