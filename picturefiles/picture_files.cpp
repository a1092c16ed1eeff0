// Row sizes and file kinds (see picture_files.h).
#include "picture_files.h"

#include <cstring>

namespace picturefiles {

int RowStride(int width, int bitCount) {
  const std::int64_t w = width;
  switch (bitCount) {
    case 32:
      return static_cast<int>(4 * w);
    case 24:
      return static_cast<int>((3 * w + 3) & ~std::int64_t{3});
    case 8:
      return static_cast<int>((w + 3) & ~std::int64_t{3});
    case 1:
      return static_cast<int>((w + 31) / 32 * 4);
    default:
      return 0;
  }
}

bool LooksLikeBmp(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M';
}

bool LooksLikePng(const std::vector<std::uint8_t>& bytes) {
  static const std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

}  // namespace picturefiles
