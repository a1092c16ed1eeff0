// Reading a whole picture file into memory, the readers' input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picturefiles {

// Reads the file at path into bytes. False, with the reason in error, when
// it cannot be opened or read, or holds more than maxBytes bytes.
bool ReadWholeFile(const std::string& path, std::int64_t maxBytes, std::vector<std::uint8_t>& bytes,
                   std::string& error);

}  // namespace picturefiles
