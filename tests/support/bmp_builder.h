// Small BMP files in memory, field by field, for the readers' tests: a
// valid file to start from and every header field at hand to damage.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora_test {

struct BmpBuilder {
  int width = 4, height = 3, bitCount = 8;
  std::int32_t heightField = 3;
  std::uint32_t planes = 1, compression = 0, colorsUsed = 0, pixelOffset = 0;
  std::vector<std::uint8_t> palette;  // 4 bytes an entry
  std::vector<std::uint8_t> pixels;   // as stored

  static void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int k = 0; k < bytes; ++k) out.push_back(static_cast<std::uint8_t>(value >> (8 * k)));
  }
  std::vector<std::uint8_t> Bytes() const {
    std::vector<std::uint8_t> out;
    const std::uint32_t offset =
        pixelOffset != 0 ? pixelOffset : static_cast<std::uint32_t>(54 + palette.size());
    out.push_back('B');
    out.push_back('M');
    Put(out, static_cast<std::uint32_t>(offset + pixels.size()), 4);
    Put(out, 0, 4);
    Put(out, offset, 4);
    Put(out, 40, 4);
    Put(out, static_cast<std::uint32_t>(width), 4);
    Put(out, static_cast<std::uint32_t>(heightField), 4);
    Put(out, planes, 2);
    Put(out, static_cast<std::uint32_t>(bitCount), 2);
    Put(out, compression, 4);
    Put(out, static_cast<std::uint32_t>(pixels.size()), 4);
    Put(out, 2834, 4);
    Put(out, 2834, 4);
    Put(out, colorsUsed, 4);
    Put(out, 0, 4);
    out.insert(out.end(), palette.begin(), palette.end());
    // A declared offset beyond the headers is padded to (small ones only).
    while (out.size() < offset && offset < 4096) out.push_back(0);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
  }
};

// A 4 x 3 8-bit file with a grey palette; pixel (x, y) of the stored rows
// is 10 y + x.
inline BmpBuilder GreyBmp() {
  BmpBuilder b;
  for (int i = 0; i < 256; ++i) {
    const std::uint8_t e[4] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                               static_cast<std::uint8_t>(i), 0};
    b.palette.insert(b.palette.end(), e, e + 4);
  }
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) b.pixels.push_back(static_cast<std::uint8_t>(10 * y + x));
  }
  return b;
}

}  // namespace velmora_test
