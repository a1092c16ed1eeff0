// The BMP writer. Headers are assembled field by field in little-endian
// byte order, whatever the host's, and each part of the file is one write
// that must store every byte it is given.
#include "image/write_bitmap_file.h"

#include <stdint.h>
#include <stdio.h>

namespace cardimage {
namespace {

const int kFileHeaderBytes = 14;
const int kInfoHeaderBytes = 40;
const int kPixelsPerMetre = 2834;  // 72 dots an inch, in the 8- and 1-bit files

void Put16(unsigned char* at, uint32_t value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void Put32(unsigned char* at, uint32_t value) {
  Put16(at, value & 0xFFFF);
  Put16(at + 2, value >> 16);
}

bool WriteAll(FILE* file, const void* bytes, size_t count) {
  if (count == 0) return true;
  return fwrite(bytes, 1, count, file) == count;
}

// Colour table entries and the offset of the pixel data for a depth.
int PaletteEntries(int bitCount) { return bitCount == 8 ? 256 : (bitCount == 1 ? 2 : 0); }

bool WriteHeadersAndPalette(FILE* file, const BitmapImage& picture) {
  int entries = PaletteEntries(picture.bitCount);
  uint32_t pixelOffset = kFileHeaderBytes + kInfoHeaderBytes + 4 * entries;
  uint32_t resolution = picture.bitCount == 24 ? 0 : kPixelsPerMetre;

  unsigned char fileHeader[kFileHeaderBytes] = {};
  Put16(fileHeader + 0, 0x4D42);  // "BM"
  Put32(fileHeader + 2, static_cast<uint32_t>(picture.imageSize) + pixelOffset);
  Put16(fileHeader + 6, 0);
  Put16(fileHeader + 8, 0);
  Put32(fileHeader + 10, pixelOffset);

  unsigned char infoHeader[kInfoHeaderBytes] = {};
  Put32(infoHeader + 0, kInfoHeaderBytes);
  Put32(infoHeader + 4, static_cast<uint32_t>(picture.width));
  Put32(infoHeader + 8, static_cast<uint32_t>(picture.height));
  Put16(infoHeader + 12, 1);  // planes
  Put16(infoHeader + 14, static_cast<uint32_t>(picture.bitCount));
  Put32(infoHeader + 16, 0);  // no compression
  Put32(infoHeader + 20, static_cast<uint32_t>(picture.imageSize));
  Put32(infoHeader + 24, resolution);
  Put32(infoHeader + 28, resolution);
  Put32(infoHeader + 32, 0);  // colours used
  Put32(infoHeader + 36, 0);  // important colours

  if (!WriteAll(file, fileHeader, sizeof fileHeader)) return false;
  if (!WriteAll(file, infoHeader, sizeof infoHeader)) return false;
  for (int i = 0; i < entries; ++i) {
    // 8 bit: a linear grey scale; 1 bit: black, then white.
    unsigned char level = static_cast<unsigned char>(entries == 2 ? i * 255 : i);
    const unsigned char entry[4] = {level, level, level, 0};
    if (!WriteAll(file, entry, sizeof entry)) return false;
  }
  return true;
}

}  // namespace

int WriteBitmapFile(const BitmapImage& picture, const char* fileName) {
  if (PaletteEntries(picture.bitCount) == 0 && picture.bitCount != 24) return 0;
  if (picture.imageSize < 0 || (picture.imageSize > 0 && picture.pixels == nullptr)) return 0;
  if (fileName == nullptr) return 0;
  FILE* file = fopen(fileName, "wb");
  if (file == nullptr) return 0;
  bool complete = WriteHeadersAndPalette(file, picture) &&
                  WriteAll(file, picture.pixels, static_cast<size_t>(picture.imageSize));
  // A short write to the buffer may only show when the file is closed.
  if (fclose(file) != 0) complete = false;
  return complete ? 1 : 0;
}

}  // namespace cardimage
