// Whole files as bytes, little-endian fields read from them, and whether a
// file is a complete 8-bit grey BMP file as the device library writes it:
// "BM", the 1078-byte headers and colour table, and exactly stride x
// height bytes of rows, the file size field telling the truth.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velmora_test {

inline std::vector<unsigned char> ReadFileBytes(const std::string& name) {
  std::vector<unsigned char> bytes;
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) return bytes;
  unsigned char block[65536];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
  std::fclose(file);
  return bytes;
}

inline std::uint32_t U32At(const std::vector<unsigned char>& bytes, std::size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
         std::uint32_t(bytes[offset + 3]) << 24;
}

inline std::uint32_t U16At(const std::vector<unsigned char>& bytes, std::size_t offset) {
  return bytes[offset] | bytes[offset + 1] << 8;
}

inline bool IsCompletePictureFile(const std::vector<unsigned char>& bytes) {
  if (bytes.size() < 1078 || bytes[0] != 'B' || bytes[1] != 'M') return false;
  const std::uint64_t width = U32At(bytes, 18);
  const std::uint64_t height = U32At(bytes, 22);
  const std::uint64_t expected = 1078 + ((width + 3) & ~std::uint64_t{3}) * height;
  return bytes[28] == 8 && U32At(bytes, 10) == 1078 && U32At(bytes, 2) == expected &&
         bytes.size() == expected && width > 0 && height > 0;
}

}  // namespace velmora_test
