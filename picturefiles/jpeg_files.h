// JPEG files through libjpeg (libjpeg-turbo), where the build has it
// (JpegSupported): grey files read as 8-bit grey, colour ones as 24-bit;
// the JFIF density becomes the picture's resolution and is written back.
// JPEG is lossy: a written picture reads back close to, not equal to, its
// pixels (quality 95).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture_files.h"

namespace picturefiles {

bool JpegSupported();

// False, with the reason in error, for a malformed file, a kind this
// reader does not take (CMYK), or sizes beyond the rules.
bool DecodeJpeg(const std::vector<std::uint8_t>& bytes, const ReadRules& rules, Picture& picture,
                std::string& error);

// Writes a 24-, 8- or 1-bit picture (1 bit as grey 0 and 255).
bool WriteJpegFile(const Picture& picture, const std::string& path, std::string& error);

}  // namespace picturefiles
