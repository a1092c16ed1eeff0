// WriteBitmapFile: stores a picture as an uncompressed BMP file. Row 0 of
// the buffer becomes the bottom row of the picture as a viewer shows it.
#pragma once

#include "BitmapImage.h"

namespace cardimage {

// Creates (or truncates) fileName and writes the 14-byte file header, the
// 40-byte information header, the colour table (8 and 1 bit) and the first
// imageSize bytes of pixels. Reads width, height, bitCount, imageSize and
// pixels only. Returns 1 when every write was complete; 0 when the file
// cannot be created, a write falls short (the truncated file stays), or
// the picture is not 24, 8 or 1 bit or has no pixels for its imageSize
// (then no file is created).
int WriteBitmapFile(const BitmapImage& picture, const char* fileName);

}  // namespace cardimage
