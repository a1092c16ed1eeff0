// Row sizes of the three pixel formats: each is the row size of a BMP file
// of that depth, padded to a multiple of 4 bytes.
#pragma once

namespace cardimage {

// Bytes a row of width pixels of bitCount bits (24, 8 or 1). Returns false
// for another bitCount, a negative width, or a row size beyond int.
bool ComputeStride(int width, int bitCount, int* stride);

}  // namespace cardimage
