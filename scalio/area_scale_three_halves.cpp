// Area averaging from 3k to 2k pixels on both axes (see area_scale.h).
//
// Three source rows make two destination rows: the top one weighs the
// rows 2, 1, 0 and the bottom one 0, 1, 2. The same holds across a row
// for three source pixels and two destination pixels, so a destination
// pixel is (4a + 2b + 2c + d) / 9 over the four source pixels it touches,
// rounded: exactly what the general scaler computes for this ratio, in
// 16-bit sums that the compiler can keep in vector registers.
#include <cstdint>
#include <new>
#include <stdexcept>
#include <vector>

#include "area_scale.h"

namespace scalio {
namespace {

constexpr std::uint32_t kWeightTotal = 9;  // (2 + 1) x (2 + 1)

// One destination row from one row of vertical sums: 3 pixels to 2.
template <int kChannels>
void HalveThirds(const std::uint16_t* sums, unsigned char* out, int destinationWidth) {
  const int groups = destinationWidth / 2;
  for (int q = 0; q < groups; ++q) {
    const std::uint16_t* in = sums + 3 * kChannels * q;
    unsigned char* o = out + 2 * kChannels * q;
    for (int c = 0; c < kChannels; ++c) {
      const std::uint32_t a = in[c];
      const std::uint32_t b = in[kChannels + c];
      const std::uint32_t e = in[2 * kChannels + c];
      o[c] = static_cast<unsigned char>((2 * a + b + kWeightTotal / 2) / kWeightTotal);
      o[kChannels + c] = static_cast<unsigned char>((b + 2 * e + kWeightTotal / 2) / kWeightTotal);
    }
  }
}

template <int kChannels>
void ScaleThreeHalves(const PictureLayout& source, const PictureLayout& destination, std::uint16_t* top,
                      std::uint16_t* bottom) {
  const int rowGroups = destination.height / 2;
  const std::size_t rowBytes = source.rowBytes;
  for (int r = 0; r < rowGroups; ++r) {
    const unsigned char* s0 = source.pixels + std::size_t(3 * r) * source.stride;
    const unsigned char* s1 = s0 + source.stride;
    const unsigned char* s2 = s1 + source.stride;
    for (std::size_t x = 0; x < rowBytes; ++x) {
      top[x] = static_cast<std::uint16_t>(2 * s0[x] + s1[x]);
      bottom[x] = static_cast<std::uint16_t>(s1[x] + 2 * s2[x]);
    }
    unsigned char* out = destination.pixels + std::size_t(2 * r) * destination.stride;
    HalveThirds<kChannels>(top, out, destination.width);
    HalveThirds<kChannels>(bottom, out + destination.stride, destination.width);
  }
}

}  // namespace

bool IsThreeHalves(const PictureLayout& source, const PictureLayout& destination) {
  return destination.width % 2 == 0 && destination.height % 2 == 0 &&
         std::int64_t{source.width} * 2 == std::int64_t{destination.width} * 3 &&
         std::int64_t{source.height} * 2 == std::int64_t{destination.height} * 3;
}

bool ScaleByAreaThreeHalves(const PictureLayout& source, const PictureLayout& destination) {
  try {
    std::vector<std::uint16_t> sums(2 * source.rowBytes);
    if (source.channels == 1) {
      ScaleThreeHalves<1>(source, destination, sums.data(), sums.data() + source.rowBytes);
    } else {
      ScaleThreeHalves<3>(source, destination, sums.data(), sums.data() + source.rowBytes);
    }
  } catch (const std::bad_alloc&) {
    return false;
  } catch (const std::length_error&) {
    return false;
  }
  return true;
}

}  // namespace scalio
