// Checks that a BitmapImage record describes a picture Scalio can scale,
// and gives its layout in sizes that cannot overflow.
//
// The record's own imageSize is the only bound on its buffer that the
// caller gives us. A record is accepted only when every row that the
// scaler touches lies inside those imageSize bytes: width and height
// positive, stride at least the row's pixel bytes, stride x height equal
// to imageSize (all in 64 bits), pixels present, 8 or 24 bits a pixel.
#pragma once

#include <cstddef>

#include "BitmapImage.h"

namespace scalio {

struct PictureLayout {
  int width;              // pixels a row
  int height;             // rows
  int channels;           // bytes a pixel: 1 (grey) or 3 (blue, green, red)
  std::size_t rowBytes;   // width x channels: the bytes of a row that hold pixels
  std::size_t stride;     // bytes from one row to the next
  unsigned char* pixels;  // row 0
};

// Fills layout and returns true when picture is a valid 8- or 24-bit
// record; returns false (layout unspecified) otherwise.
bool DescribePicture(const BitmapImage* picture, PictureLayout* layout);

}  // namespace scalio
