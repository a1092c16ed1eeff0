// The result picture of a rotate-and-crop method: its record, its buffer
// and its fill colour, made before the traversal writes the card into it.
#pragma once

#include "BitmapImage.h"

namespace cardimage {

// Sets width, height, bitCount, stride and imageSize of result, allocates
// its pixels (imageSize + kPictureSlackBytes bytes, malloc) and fills
// them: a 24-bit picture gets the 3 bytes of fillColor in every pixel and
// zero row padding, an 8- or 1-bit picture the first byte in every byte
// (a 1-bit picture so repeats that byte's bit pattern across each row).
// rows stays null. Returns false, leaving result as it was, for a width or
// height below 1 or a picture whose byte size exceeds an int; returns
// false with the fields set and pixels null when the allocation fails.
bool MakeResultPicture(int width, int height, int bitCount, const unsigned char* fillColor,
                       BitmapImage& result);

}  // namespace cardimage
