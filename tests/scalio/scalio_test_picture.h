// A picture for Scalio's tests: a BitmapImage over a buffer that holds
// exactly imageSize bytes between two guard zones, so a test sees any
// write outside the record (and a sanitizer build any read).
#pragma once

#include <cstdint>
#include <vector>

#include "BitmapImage.h"

namespace scalio_test {

constexpr std::size_t kGuardBytes = 64;
constexpr unsigned char kGuardValue = 0xA5;

struct TestPicture {
  BitmapImage record{};
  std::vector<unsigned char> storage;  // guard, imageSize bytes, guard

  TestPicture(int width, int height, int bitCount) {
    const int rowBytes = width * (bitCount / 8);
    record.width = width;
    record.height = height;
    record.bitCount = bitCount;
    record.stride = (rowBytes + 3) & ~3;
    record.imageSize = record.stride * height;
    storage.assign(record.imageSize + 2 * kGuardBytes, kGuardValue);
    record.pixels = storage.data() + kGuardBytes;
  }

  unsigned char* Pixel(int x, int y) {
    return record.pixels + std::size_t(y) * record.stride + std::size_t(x) * (record.bitCount / 8);
  }

  // Fills every pixel byte with a seeded pseudo-random value.
  void FillRandom(std::uint32_t seed) {
    const int rowBytes = record.width * (record.bitCount / 8);
    for (int y = 0; y < record.height; ++y) {
      for (int x = 0; x < rowBytes; ++x) {
        seed = seed * 1664525u + 1013904223u;
        record.pixels[std::size_t(y) * record.stride + x] = static_cast<unsigned char>(seed >> 24);
      }
    }
  }

  bool GuardsIntact() const {
    for (std::size_t i = 0; i < kGuardBytes; ++i) {
      if (storage[i] != kGuardValue || storage[storage.size() - 1 - i] != kGuardValue) return false;
    }
    return true;
  }
};

}  // namespace scalio_test
