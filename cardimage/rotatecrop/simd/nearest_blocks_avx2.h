// How the nearest-neighbour sampler's fast form reads the source pixels of
// a block of eight 8-bit points at the AVX2 level (the avx2 and avx512
// variants): a window block (every point on the card, in two source rows
// and 16 columns) loads its rows as 16-byte windows and picks each lane's
// pixel out by a byte shuffle; any other block reads each lane's own. The
// values are the plain form's source pixels (plain/nearest_sampler.h).
#pragma once

// Included by nearest_sampler.h alone.

namespace cardimage {
VELMORA_BEGIN_VARIANT

struct NearestBlocks {
  // The largest column span of a window block's points (block_runs.h).
  static const int32_t kWindowColumns = 15;

  const unsigned char* base;  // the border copy
  size_t stride;

  // The pixels of a window block in values; false for any other block.
  VELMORA_INLINE bool WindowPixels(const PointBlock& points, lanes::EightBytes& values) const {
    using namespace lanes;
    if (!points.window) return false;
    // Rows yMin and yMin + 1 of the border copy, columns xMin .. xMin + 15
    // (inside the copy, as for the bilinear windows).
    const unsigned char* window =
        base + static_cast<size_t>(points.yMin + kBorderWidth) * stride + (points.xMin + kBorderWidth);
    const SixteenBytes pick = (SixteenBytes)ToShorts(points.x - SplatInt(points.xMin));  // low bytes
    const EightBytes row0 = LowBytes((Shorts)ShuffleBytes(LoadSixteen(window), pick));
    if (!points.twoRows) {
      values = row0;
      return true;
    }
    const EightBytes row1 = LowBytes((Shorts)ShuffleBytes(LoadSixteen(window + stride), pick));
    const EightBytes inFirst = MaskBytes(Equal(points.y, SplatInt(points.yMin)));
    values = Select(inFirst, row0, row1);
    return true;
  }

  // Each lane's pixel at its offset.
  VELMORA_INLINE lanes::EightBytes LanePixels(const int32_t (&offsets)[lanes::kLanes]) const {
    unsigned char read[lanes::kLanes];
    for (int lane = 0; lane < lanes::kLanes; ++lane) read[lane] = base[offsets[lane]];
    return lanes::LoadEightBytes(read);
  }
};

VELMORA_END_VARIANT
}  // namespace cardimage
