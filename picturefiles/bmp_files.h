// BMP files: reading every common form (1, 4, 8, 16, 24 and 32 bit,
// either row order, RLE8 and RLE4, 16- and 32-bit bit fields), and
// writing 24-, 8- and 1-bit files with the card image library's headers
// (grey or black-and-white colour table) and the picture's resolution.
//
// What a file is read into: 1 bit stays 1 bit; 4 and 8 bit (and the RLE
// forms) become 8-bit palette indices; 16 bit and the bit-field forms
// 24-bit; 32 bit without bit fields stays 32 bit where the rules read it,
// else 24-bit.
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
// for anything it cannot read safely: another form, a short or
// inconsistent file, run-length data outside the picture, sizes beyond
// the rules.
bool DecodeBmp(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, BmpPicture& bmp,
               std::string& error);

// Writes a 24-, 8- or 1-bit picture as a BMP file, bottom-up, every byte
// of each row (padding included). False when the picture is of another
// depth or a write fails; error then names the file and the reason, and
// no incomplete file is left.
bool WriteBmpFile(const Picture& picture, const std::string& path, std::string& error);
bool WriteBmpFile(const Picture& picture, const std::string& path);

}  // namespace picturefiles
