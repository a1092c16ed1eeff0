// Whether a file is a complete 8-bit grey BMP file as the device library
// writes it: "BM", the 1078-byte headers and colour table, and exactly
// stride x height bytes of rows, the file size field telling the truth.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace reliability {

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& name) {
  std::vector<std::uint8_t> bytes;
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return bytes;
  std::uint8_t block[65536];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
  std::fclose(file);
  return bytes;
}

inline bool IsCompletePictureFile(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 1078 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  auto get32 = [&](std::size_t at) {
    return std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 | std::uint32_t(bytes[at + 2]) << 16 |
           std::uint32_t(bytes[at + 3]) << 24;
  };
  const std::uint64_t width = get32(18);
  const std::uint64_t height = get32(22);
  const std::uint64_t expected = 1078 + ((width + 3) & ~std::uint64_t{3}) * height;
  return bytes[28] == 8 && get32(10) == 1078 && get32(2) == expected && bytes.size() == expected &&
         width > 0 && height > 0;
}

}  // namespace reliability
