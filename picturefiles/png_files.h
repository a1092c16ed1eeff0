// PNG files through libpng, where the build has it (PngSupported). PNG
// rows run top first; the readers and the writer turn them into and out
// of the bottom-up row order of Picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture_files.h"

namespace picturefiles {

// True when this build reads and writes PNG files.
bool PngSupported();

// Decodes a PNG file as it is stored, as far as Picture holds it: grey of
// 1 bit stays 1 bit (set = white), other grey depths become 8-bit grey,
// colour and palette pictures 24-bit (alpha is dropped, 16-bit samples
// keep their high byte). False, with the reason in error, for a malformed
// file or sizes beyond the rules.
bool DecodePng(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, Picture& picture,
               std::string& error);

// Decodes a PNG file of any kind into 8-bit grey by libpng's own
// conversion (colour to grey in linear light, with the file's gamma, and
// alpha composed onto black). False as DecodePng.
bool DecodePngAsGrey(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, Picture& picture,
                     std::string& error);

// Writes a 24-, 8- or 1-bit picture as a PNG file: RGB or grey (the
// Windows build, through stb, writes 1 bit as 8-bit grey 0 and 255).
bool WritePngFile(const Picture& picture, const std::string& path, std::string& error);

}  // namespace picturefiles
