// Masks of the 8 pixels of a byte of a 1-bit picture, the first pixel in
// the most significant bit: kPixelMask[k] selects pixel k of a byte and
// kPixelClearMask[k] keeps every pixel but k. Bits are tested and changed
// through these tables, never by shifts of a variable amount.
#pragma once

namespace cardimage {

const unsigned char kPixelMask[8] = {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
const unsigned char kPixelClearMask[8] = {0x7F, 0xBF, 0xDF, 0xEF, 0xF7, 0xFB, 0xFD, 0xFE};

}  // namespace cardimage
