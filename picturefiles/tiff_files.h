// TIFF files through libtiff, where the build has it (TiffSupported). A
// file may hold several pages: each is a picture of its own. Bilevel pages
// read as 1 bit (set = white), 8-bit grey ones as 8-bit grey, everything
// else through libtiff's RGBA reader as 24-bit. The resolution tags become
// the picture's resolution. Written files are one page, LZW-compressed
// (lossless), 1-bit bilevel, 8-bit grey or 24-bit RGB, with the picture's
// resolution.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture_files.h"

namespace picturefiles {

bool TiffSupported();

// Every page of the file, in order. False, with the reason in error (and
// the page it concerns), when a page cannot be read or breaks the rules.
bool DecodeTiff(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, std::vector<Picture>& pages,
                std::string& error);

bool WriteTiffFile(const Picture& picture, const std::string& path, std::string& error);

}  // namespace picturefiles
