// The headers of the library's BMP files: the 14-byte file header, the
// 40-byte information header and the colour table (256 grey levels for 8
// bit, black and white for 1 bit, none for 24 bit), assembled field by
// field in little-endian byte order whatever the host's. The BMP writer
// and the snapshot file both write them.
#pragma once

#include "BitmapImage.h"

namespace cardimage {

const int kBitmapFileHeaderBytes = 14;
const int kBitmapInfoHeaderBytes = 40;
const int kBitmapPaletteEntryBytes = 4;
const int kBitmapHeadersMaxBytes =
    kBitmapFileHeaderBytes + kBitmapInfoHeaderBytes + 256 * kBitmapPaletteEntryBytes;

// Colour table entries of a depth: 256 for 8 bit, 2 for 1 bit, else 0.
int BitmapPaletteEntries(int bitCount);

// Writes the headers and colour table for picture (its width, height,
// bitCount and imageSize) into headers and returns their length, which is
// the offset of the pixel data: 54, 1078 or 62. Returns 0 for a depth
// other than 24, 8 or 1.
int ComposeBitmapHeaders(const BitmapImage& picture, unsigned char (&headers)[kBitmapHeadersMaxBytes]);

}  // namespace cardimage
