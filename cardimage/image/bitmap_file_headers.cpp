/*
 * Builds in memory the bytes that precede the pixel data of a BMP file. The depth decides the
 * palette size and with it the pixel offset, which then serves as the length to clear, a header
 * field, a part of the file size and the return value. Fields are stored byte by byte at fixed
 * offsets, so neither host byte order nor struct padding matters.
 */
#include "image/bitmap_file_headers.h"

#include <stdint.h>
#include <string.h>

namespace cardimage {
namespace {

const uint32_t kPixelsPerMetre = 2834;  // 72 dots an inch, in the 8- and 1-bit files

void Put16(unsigned char* at, uint32_t value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void Put32(unsigned char* at, uint32_t value) {
  Put16(at, value & 0xFFFF);
  Put16(at + 2, value >> 16);
}

}  // namespace

int BitmapPaletteEntries(int bitCount) { return bitCount == 8 ? 256 : (bitCount == 1 ? 2 : 0); }

// Only the depth is checked; width, height and imageSize are written as given. An unsupported
// depth returns before headers is touched.
int ComposeBitmapHeaders(const BitmapImage& picture, unsigned char (&headers)[kBitmapHeadersMaxBytes]) {
  if (picture.bitCount != 24 && picture.bitCount != 8 && picture.bitCount != 1) return 0;
  const int entries = BitmapPaletteEntries(picture.bitCount);
  const uint32_t pixelOffset =
      kBitmapFileHeaderBytes + kBitmapInfoHeaderBytes + kBitmapPaletteEntryBytes * entries;
  const uint32_t resolution = picture.bitCount == 24 ? 0 : kPixelsPerMetre;
  const uint32_t imageSize = static_cast<uint32_t>(picture.imageSize);
  // Clearing must come first: fields not written below, and the fourth byte of each palette entry,
  // rely on it for their zeros. Bytes past pixelOffset keep their old contents.
  memset(headers, 0, pixelOffset);

  unsigned char* file = headers;
  Put16(file + 0, 0x4D42);  // "BM"
  Put32(file + 2, imageSize + pixelOffset);
  Put32(file + 10, pixelOffset);

  unsigned char* info = headers + kBitmapFileHeaderBytes;
  Put32(info + 0, kBitmapInfoHeaderBytes);
  Put32(info + 4, static_cast<uint32_t>(picture.width));
  Put32(info + 8, static_cast<uint32_t>(picture.height));  // positive: rows stored bottom-up
  Put16(info + 12, 1);                                     // planes
  Put16(info + 14, static_cast<uint32_t>(picture.bitCount));
  Put32(info + 16, 0);  // no compression
  Put32(info + 20, imageSize);
  Put32(info + 24, resolution);
  Put32(info + 28, resolution);

  unsigned char* palette = info + kBitmapInfoHeaderBytes;
  for (int i = 0; i < entries; ++i) {
    // 8 bit: a linear grey scale; 1 bit: black, then white. Order blue,
    // green, red, 0.
    const unsigned char level = static_cast<unsigned char>(entries == 2 ? i * 255 : i);
    palette[kBitmapPaletteEntryBytes * i + 0] = level;
    palette[kBitmapPaletteEntryBytes * i + 1] = level;
    palette[kBitmapPaletteEntryBytes * i + 2] = level;
  }
  return static_cast<int>(pixelOffset);
}

}  // namespace cardimage
