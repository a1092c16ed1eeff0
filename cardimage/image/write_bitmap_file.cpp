// The BMP writer: the headers of bitmap_file_headers.h, then the pixel
// data; each part of the file is one write that must store every byte it
// is given.
#include "image/write_bitmap_file.h"

#include <stdio.h>

#include "image/bitmap_file_headers.h"

namespace cardimage {
namespace {

bool WriteAll(FILE* file, const void* bytes, size_t count) {
  if (count == 0) return true;
  return fwrite(bytes, 1, count, file) == count;
}

// The file header, the information header and each colour table entry as
// writes of their own, so a short write leaves the file cut where it fell.
bool WriteHeadersAndPalette(FILE* file, const BitmapImage& picture) {
  unsigned char headers[kBitmapHeadersMaxBytes];
  const int length = ComposeBitmapHeaders(picture, headers);
  if (!WriteAll(file, headers, kBitmapFileHeaderBytes)) return false;
  if (!WriteAll(file, headers + kBitmapFileHeaderBytes, kBitmapInfoHeaderBytes)) return false;
  for (int at = kBitmapFileHeaderBytes + kBitmapInfoHeaderBytes; at < length;
       at += kBitmapPaletteEntryBytes) {
    if (!WriteAll(file, headers + at, kBitmapPaletteEntryBytes)) return false;
  }
  return true;
}

}  // namespace

int WriteBitmapFile(const BitmapImage& picture, const char* fileName) {
  if (picture.bitCount != 24 && picture.bitCount != 8 && picture.bitCount != 1) return 0;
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
