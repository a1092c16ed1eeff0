// A picture read from a file, in the layout that Carvell takes: rows of
// BMP stride, row 0 first. Row 0 is the bottom row of the picture as a
// viewer shows it, as in the BMP files that the card image library writes
// (so its own snapshot files read back into the very same buffer).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace carvell_tool {

struct LoadedPicture {
  int width = 0;
  int height = 0;
  int bitCount = 0;             // 24 (blue, green, red), 8 (grey) or 1 (set = bright)
  int stride = 0;               // bytes a row, a multiple of 4
  std::vector<uint8_t> pixels;  // stride * height bytes
};

// Largest side and byte size of a picture that the tool reads.
const int kMaxPictureSide = 30000;                  // pixels
const int64_t kMaxPictureBytes = int64_t(1) << 30;  // 1 GiB
const int64_t kMaxFileBytes = (int64_t(1) << 30) + 4096;

// Row size of a picture for its width and depth, or 0 for another depth.
int PictureStride(int width, int bitCount);

// Reads a whole file, refusing files beyond kMaxFileBytes.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

}  // namespace carvell_tool
