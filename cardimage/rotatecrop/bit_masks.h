// Masks of the 8 pixels of a byte of a 1-bit picture, the first pixel in
// the most significant bit: kPixelMask[k] selects pixel k of a byte.
#pragma once

namespace cardimage {

const unsigned char kPixelMask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};

}  // namespace cardimage
