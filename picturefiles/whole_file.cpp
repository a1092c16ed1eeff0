// Whole files into memory (see whole_file.h), read in blocks so that a
// file beyond the limit is refused without holding more than the limit.
#include "whole_file.h"

#include <cerrno>
#include <cstdio>

#include "file_errors.h"

namespace picturefiles {

bool ReadWholeFile(const std::string& path, std::int64_t maxBytes, std::vector<std::uint8_t>& bytes,
                   std::string& error) {
  errno = 0;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open the file: " + SystemReason(errno);
    return false;
  }
  bytes.clear();
  std::uint8_t block[65536];
  bool ok = true;
  for (;;) {
    const std::size_t got = std::fread(block, 1, sizeof block, file);
    if (got == 0) {
      if (std::ferror(file)) {
        error = "cannot read the file: " + SystemReason(errno);
        ok = false;
      }
      break;
    }
    if (static_cast<std::int64_t>(bytes.size() + got) > maxBytes) {
      error = "the file is too large";
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), block, block + got);
  }
  std::fclose(file);
  return ok;
}

}  // namespace picturefiles
