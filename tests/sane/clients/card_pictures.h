// The pictures the clients' tests compare: PNG files that scanimage wrote,
// BMP files of velmora-scan, grey source pictures for the simulated unit.
// Decoded as the carvell tool reads them into one layout (rows of BMP
// stride, bottom row first, grey levels), so two files hold the same
// picture exactly when their decoded records are equal.
#pragma once

#include <string>
#include <vector>

#include "card_picture.h"
#include "picture_files.h"
#include "png_files.h"

namespace sane_test {

inline picturefiles::Picture ReadPicture(const std::string& path) {
  picturefiles::Picture picture;
  std::string error;
  if (!carvell_tool::LoadCardPicture(path, picture, error)) return picturefiles::Picture{};
  return picture;
}

inline bool SamePicture(const picturefiles::Picture& a, const picturefiles::Picture& b) {
  return a.width > 0 && a.width == b.width && a.height == b.height && a.bitCount == b.bitCount &&
         a.pixels == b.pixels;
}

// An 8-bit grey picture with a pattern of its own for each seed.
inline picturefiles::Picture PatternPicture(int width, int height, int seed) {
  picturefiles::Picture picture;
  picture.width = width;
  picture.height = height;
  picture.bitCount = 8;
  picture.stride = picturefiles::RowStride(width, 8);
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
