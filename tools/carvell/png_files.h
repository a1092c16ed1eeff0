// PNG files through libpng, where the build has it (CARVELL_HAVE_PNG).
// PNG rows run top first; the reader and writer turn them into and out of
// the bottom-up row order of LoadedPicture.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "loaded_picture.h"

namespace carvell_tool {

// True when this build reads and writes PNG files.
bool PngSupported();

// True when bytes start with the PNG signature.
bool LooksLikePng(const std::vector<uint8_t>& bytes);

// Decodes a PNG file: grey of 1 bit stays 1 bit (set = white), other grey
// depths become 8-bit grey, colour and palette pictures 24-bit (alpha is
// dropped, 16-bit samples keep their high byte). Returns false with a
// message for a malformed file or sizes beyond the limits.
bool DecodePng(const std::vector<uint8_t>& bytes, LoadedPicture& picture, std::string& error);

// Writes the picture as a PNG file: grey (8 or 1 bit) or RGB.
bool WritePngFile(const LoadedPicture& picture, const std::string& path, std::string& error);

}  // namespace carvell_tool
