// What the two exports of the Carvell library do, callable from the
// library's own tools and tests without the shared library.
#pragma once

namespace cardimage {

// Stores threshold as the analysis threshold (no range check; 0 or less
// makes the first stage use 160) for this and later calls.
void StoreCarvellThreshold(int threshold);

// CarvellEx: finds the card in the picture in pixels (rows of BMP stride
// for *pWidth and bitCount, row 0 first), turns it upright and crops it
// by method mode (1 bicubic, 2 bilinear, 3 nearest; any for 1 bit), and
// on success overwrites the start of pixels with the result and stores its
// size in *pWidth and *pHeight. A snapshot of the input lies in the
// current directory during the call (pipeline/snapshot_file.h).
//
// Returns 1 on success. Returns 0, with the buffer, *pWidth and *pHeight
// unchanged, for null arguments, a bitCount other than 24, 8 or 1, a
// picture in which no card is found, an unsupported mode, an allocation
// failure, or a result larger (in bytes) than the input picture: the
// caller's buffer is only known to hold the input.
int RunCarvell(unsigned char* pixels, int* pWidth, int* pHeight, int bitCount, int mode);

}  // namespace cardimage
