// Shared parts of the picture readers.
#include "loaded_picture.h"

#include <stdio.h>

namespace carvell_tool {

// Gives row sizes rounded up to four bytes (24-bit at width 5 needs 15, so 16; 1-bit at width 33
// gives 8) and reads files in blocks.
int PictureStride(int width, int bitCount) {
  const int64_t w = width;
  switch (bitCount) {
    case 24:
      return static_cast<int>((3 * w + 3) & ~int64_t(3));
    case 8:
      return static_cast<int>((w + 3) & ~int64_t(3));
    case 1:
      return static_cast<int>((w + 31) / 32 * 4);
    default:
      return 0;
  }
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  FILE* file = fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = "cannot open the file";
    return false;
  }
  bytes.clear();
  uint8_t block[65536];
  bool ok = true;
  for (;;) {
    const size_t got = fread(block, 1, sizeof block, file);
    // fread returns 0 both at the end and on an error; ferror tells them apart.
    if (got == 0) {
      if (ferror(file)) {
        error = "cannot read the file";
        ok = false;
      }
      break;
    }
    // Tested before appending, so bytes never grows past the limit.
    if (static_cast<int64_t>(bytes.size() + got) > kMaxFileBytes) {
      error = "the file is too large";
      ok = false;
      break;
    }
    bytes.insert(bytes.end(), block, block + got);
  }
  fclose(file);
  return ok;
}

}  // namespace carvell_tool
