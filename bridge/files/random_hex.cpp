// RandomHex (random_hex.h) on the platform's generator.
#include "files/random_hex.h"

#include <vector>

#include "platform/random_bytes.h"

namespace bridge {

// Draws all the bytes in one call, then spells each as two digits.
std::string RandomHex(std::size_t bytes) {
  std::vector<unsigned char> random(bytes);
  if (!platform::FillRandomBytes(random.data(), random.size())) return std::string();
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : random) {
    // High half first: 0x3f becomes 3, then f.
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  return hex;
}

}  // namespace bridge
