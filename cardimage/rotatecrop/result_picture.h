// The result picture of a rotate-and-crop method: its record, its buffer
// and its fill colour, made before the traversal writes the card into it.
#pragma once

#include <stdint.h>

#include "BitmapImage.h"

namespace cardimage {

// Sets width, height, bitCount, stride and imageSize of result, allocates
// its pixels (imageSize + kPictureSlackBytes bytes, malloc) and, when
// fillPixels, fills them: a 24-bit picture gets the 3 bytes of fillColor
// in every pixel and zero row padding, an 8- or 1-bit picture the first
// byte in every byte (a 1-bit picture so repeats that byte's bit pattern
// across each row). Without fillPixels (8 and 24 bits) only the bytes
// after each row's last pixel get their fill (zero for 24 bits, the fill
// byte for 8 bits), and the slack is cleared: for a traversal that writes
// every pixel itself.
// rows stays null. Returns false, leaving result as it was, for a width or
// height below 1 or a picture whose byte size exceeds an int; returns
// false with the fields set and pixels null when the allocation fails.
bool MakeResultPicture(int width, int height, int bitCount, const unsigned char* fillColor,
                       BitmapImage& result, bool fillPixels = true);

// The fields of result for width x height at bitCount, without pixels:
// false for a side below 1 or a byte size over an int.
bool SetResultRecord(int width, int height, int bitCount, BitmapImage& result);
// Writes the result's fill into pixels (imageSize bytes, no slack) as
// MakeResultPicture does; without fillPixels only the row padding.
void FillResultPixels(const BitmapImage& result, const unsigned char* fillColor, bool fillPixels);

}  // namespace cardimage
