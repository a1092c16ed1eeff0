// The pictures the clients' tests compare: PNG files that scanimage wrote,
// BMP files of velmora-scan, grey source pictures for the simulated unit.
// Decoded with the carvell tool's readers into one layout (rows of BMP
// stride, bottom row first), so two files hold the same picture exactly
// when their decoded records are equal.
#pragma once

#include <string>
#include <vector>

#include "bmp_files.h"
#include "loaded_picture.h"
#include "png_files.h"

namespace sane_test {

inline carvell_tool::LoadedPicture ReadPicture(const std::string& path) {
  carvell_tool::LoadedPicture picture;
  std::vector<uint8_t> bytes;
  std::string error;
  if (!carvell_tool::ReadWholeFile(path, bytes, error)) return picture;
  if (carvell_tool::LooksLikePng(bytes)) {
    carvell_tool::DecodePng(bytes, picture, error);
  } else {
    carvell_tool::DecodeBmp(bytes, picture, error);
  }
  return picture;
}

inline bool SamePicture(const carvell_tool::LoadedPicture& a, const carvell_tool::LoadedPicture& b) {
  return a.width > 0 && a.width == b.width && a.height == b.height && a.bitCount == b.bitCount &&
         a.pixels == b.pixels;
}

// An 8-bit grey picture with a pattern of its own for each seed.
inline carvell_tool::LoadedPicture PatternPicture(int width, int height, int seed) {
  carvell_tool::LoadedPicture picture;
  picture.width = width;
  picture.height = height;
  picture.bitCount = 8;
  picture.stride = carvell_tool::PictureStride(width, 8);
  picture.pixels.assign(std::size_t(picture.stride) * height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      picture.pixels[std::size_t(y) * picture.stride + x] =
          static_cast<uint8_t>((x * 7 + y * 13 + seed * 31) % 256);
    }
  }
  return picture;
}

}  // namespace sane_test
