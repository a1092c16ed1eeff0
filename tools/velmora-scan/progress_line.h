// The progress line on standard error while velmora-scan waits: rewritten
// in place ("\r") when standard error is a terminal, never written to a
// file or a pipe, and cleared before any other message.
#pragma once

#include <cstdio>
#include <string>

class ProgressLine {
 public:
  ProgressLine(std::FILE* err, bool shown) : err_(err), shown_(shown) {}
  ~ProgressLine() { Clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  void Show(const std::string& text) {
    if (!shown_) return;
    std::string line = text.size() > 76 ? text.substr(0, 73) + "..." : text;
    std::fprintf(err_, "\r%-*s", static_cast<int>(width_), line.c_str());
    width_ = line.size();
    std::fflush(err_);
  }
  void Clear() {
    if (!shown_ || width_ == 0) return;
    std::fprintf(err_, "\r%*s\r", static_cast<int>(width_), "");
    width_ = 0;
    std::fflush(err_);
  }

 private:
  std::FILE* err_;
  bool shown_;
  std::size_t width_ = 0;
};
