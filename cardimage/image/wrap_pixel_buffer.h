// WrapPixelBuffer: describes a caller's pixel buffer as a BitmapImage,
// with the table of row addresses that the analysis reads rows through.
#pragma once

#include "BitmapImage.h"

namespace cardimage {

// Sets width, height, bitCount, stride and imageSize, points pixels at the
// given buffer (borrowed, never freed here) and allocates the row table
// with malloc (the caller frees record->rows with free). Entry 0 is pixels
// and each further entry the one before plus stride.
//
// Returns false, with nothing allocated, for a bitCount other than 24, 8
// or 1, a negative size, a picture whose byte size does not fit an int,
// or a row table that cannot be allocated. The record keeps what was set
// before the failure and owns nothing.
bool WrapPixelBuffer(unsigned char* pixels, int width, int height, int bitCount, BitmapImage* record);

}  // namespace cardimage
