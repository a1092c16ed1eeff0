// BMP files: reading uncompressed 32-, 24-, 8- and 1-bit files of either
// row order, and writing 24-, 8- and 1-bit files with the card image
// library's BMP writer (grey or black-and-white colour table).
//
// The reader keeps the file's own pixels (palette indices stay indices)
// and hands the palette over beside them; what a palette's colours mean
// is the caller's choice. Every field is checked against the file's
// length before it is used, with sizes in 64 bits, so a malformed file
// gives a message and never a read outside the file's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture_files.h"

namespace picturefiles {

struct PaletteEntry {
  std::uint8_t blue, green, red;
};

struct BmpPicture {
  Picture picture;                 // top-down files turned into the bottom-up row order
  PaletteEntry palette[256] = {};  // entries the file does not hold read as black
  int paletteEntries = 0;          // what the header asks for (8 and 1 bit; 0 otherwise)
  int paletteEntriesStored = 0;    // how many of those lie in the file before the pixels
};

// Decodes a BMP file. False, with the reason in error and bmp unchanged,
// for anything it cannot read safely: another depth (32 bit only where the
// rules read it), compression, a short or inconsistent file, sizes beyond
// the rules.
bool DecodeBmp(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, BmpPicture& bmp,
               std::string& error);

// Writes a 24-, 8- or 1-bit picture as a BMP file, bottom-up, every byte
// of each row (padding included). False when the picture is of another
// depth or a write fails.
bool WriteBmpFile(const Picture& picture, const std::string& path);

}  // namespace picturefiles
