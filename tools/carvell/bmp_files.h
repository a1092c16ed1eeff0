// BMP files: reading uncompressed 24-, 8- and 1-bit files of any row order
// and palette, and writing with the card image library's BMP writer.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "loaded_picture.h"

namespace carvell_tool {

// True when bytes start like a BMP file.
bool LooksLikeBmp(const std::vector<uint8_t>& bytes);

// Decodes a BMP file. 8-bit pixels become grey levels through the palette
// (a grey palette keeps them as they are); 1-bit pixels are set where the
// palette's colour is the brighter of the two. Top-down files are turned
// into the bottom-up row order. Returns false with a message for anything
// it cannot read safely: another depth, compression, a short or
// inconsistent file, sizes beyond the limits.
bool DecodeBmp(const std::vector<uint8_t>& bytes, LoadedPicture& picture, std::string& error);

// Writes the picture as a BMP file (bottom-up, grey or black-and-white
// colour table). Returns false when a write fails.
bool WriteBmpFile(const LoadedPicture& picture, const std::string& path);

}  // namespace carvell_tool
