// How the nearest-neighbour sampler's fast form reads the source pixels of
// a block of eight 8-bit points where SSE2 is the only vector unit (the
// sse2 variant): with no byte shuffle, a window block spans eight
// columns, read as they lie where the lanes' columns run one by one (at
// turns near a multiple of a quarter), and lane by lane otherwise. The
// values are the plain form's source pixels (plain/nearest_sampler.h).
#pragma once

// Included by nearest_sampler.h alone.

namespace cardimage {
VELMORA_BEGIN_VARIANT

struct NearestBlocks {
  // The largest column span of a window block's points (block_runs.h).
  static const int32_t kWindowColumns = 7;

  const unsigned char* base;  // the border copy
  size_t stride;

  // The pixels of a window block whose columns run one by one, in values;
  // false for any other block.
  VELMORA_INLINE bool WindowPixels(const PointBlock& points, lanes::EightBytes& values) const {
    using namespace lanes;
    const int order = points.window ? SequentialColumns(points.x, points.xMin) : 0;
    if (order == 0) return false;
    const unsigned char* window =
        base + static_cast<size_t>(points.yMin + kBorderWidth) * stride + (points.xMin + kBorderWidth);
    EightBytes first = LoadEightBytes(window);
    if (order < 0) first = Reversed(first);
    if (!points.twoRows) {
      values = first;
      return true;
    }
    EightBytes second = LoadEightBytes(window + stride);
    if (order < 0) second = Reversed(second);
    values = Select(MaskBytes(Equal(points.y, SplatInt(points.yMin))), first, second);
    return true;
  }

  // Each lane's pixel at its offset, put together in a register (where
  // SSE2 has no byte inserts, eight byte stores read back as one word
  // would wait for each other).
  VELMORA_INLINE lanes::EightBytes LanePixels(const int32_t (&offsets)[lanes::kLanes]) const {
    uint64_t read = 0;
    for (int lane = 0; lane < lanes::kLanes; ++lane)
      read |= static_cast<uint64_t>(base[offsets[lane]]) << (8 * lane);
    return lanes::LoadEightBytes(&read);
  }
};

VELMORA_END_VARIANT
}  // namespace cardimage
