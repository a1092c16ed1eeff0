// 8-bit grey pictures for the picture store: reading the device library's
// BMP files and writing PNG files for browsers.
//
// ReadGreyBmp takes a whole BMP file in memory (8 bits a pixel with a
// colour table, uncompressed, bottom-up or top-down) and checks every size
// against the bytes that are there before it reads a row. EncodeGreyPng
// writes an 8-bit greyscale PNG whose image data is stored deflate blocks:
// no compression, but exact, small code and a predictable cost.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bridge {

struct GreyPicture {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;  // width x height, the top row first, no padding
};

constexpr std::uint32_t kMaxPictureSide = 20000;  // pixels; larger files are refused

// False, with the reason, for anything but such a BMP file.
bool ReadGreyBmp(const std::string& file, GreyPicture* picture, std::string* error);

// The PNG file of the picture.
std::string EncodeGreyPng(const GreyPicture& picture);

}  // namespace bridge
