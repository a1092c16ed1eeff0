// How the bilinear sampler's fast form reads the source pixel pairs of a
// block of eight points at the AVX2 level (the avx2 and avx512 variants).
// A window block (every point on the card, in two source rows and a few
// columns, which is the case almost everywhere but at the card's edges and
// at large angles) loads its rows as 16-byte (8 bits) or 32-byte (24
// bits) windows and picks each lane's pairs out by byte shuffles; any
// other block reads each lane's own. The values are those of the plain
// form's p00 p10 and p01 p11 (plain/bilinear_sampler.h).
#pragma once

// Included by bilinear_sampler.h alone.

namespace cardimage {
VELMORA_BEGIN_VARIANT

template <int kBytesPerPixel>
struct BilinearBlocks {
  // The largest column span of a window block's points (block_runs.h):
  // the pixel after the last point's lies in the window too (16 bytes of
  // 8 bits, 32 bytes of 24 bits).
  static const int32_t kWindowColumns = kBytesPerPixel == 1 ? 14 : 8;

  const unsigned char* base;  // the border copy
  size_t stride;

  static VELMORA_INLINE uint16_t Pair(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[kBytesPerPixel] << 8));
  }

  // 8 bits: the pairs p00 | p10 << 8 and p01 | p11 << 8 of each lane.
  VELMORA_INLINE void BlockPairs(const PointBlock& points, lanes::Shorts& upperPairs,
                                 lanes::Shorts& lowerPairs) const {
    using namespace lanes;
    if (points.window) {
      // Rows yMin .. yMin + 2 of the border copy, columns xMin .. xMin + 15
      // (inside the copy: the card lies 8 rows above its end, and a row's
      // bytes past its end belong to the next row).
      const unsigned char* window =
          base + static_cast<size_t>(points.yMin + kBorderWidth) * stride + (points.xMin + kBorderWidth);
      const Shorts first = ToShorts(points.x - SplatInt(points.xMin));
      const SixteenBytes pick = (SixteenBytes)(first | ((first + 1) << 8));
      const Shorts row0 = (Shorts)ShuffleBytes(LoadSixteen(window), pick);
      const Shorts row1 = (Shorts)ShuffleBytes(LoadSixteen(window + stride), pick);
      if (!points.twoRows) {
        upperPairs = row0;
        lowerPairs = row1;
        return;
      }
      const Shorts row2 = (Shorts)ShuffleBytes(LoadSixteen(window + 2 * stride), pick);
      const Shorts inFirst = ToShorts(Equal(points.y, SplatInt(points.yMin)));
      upperPairs = Select(inFirst, row0, row1);
      lowerPairs = Select(inFirst, row1, row2);
      return;
    }
    int32_t offsets[kLanes];
    StoreInts(offsets, points.offset);
    uint16_t upper[kLanes], lower[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) {
      const unsigned char* p = base + offsets[lane];
      upper[lane] = Pair(p);
      lower[lane] = Pair(p + stride);
    }
    memcpy(&upperPairs, upper, sizeof upperPairs);
    memcpy(&lowerPairs, lower, sizeof lowerPairs);
  }

  // 24 bits: a block's pairs in one source row, a vector a channel (blue,
  // green, red). Each lane reads the eight bytes from its pixel (the
  // pair's six bytes and two more, inside the border copy); two lanes'
  // words share a vector, which a byte shuffle turns into one double word
  // a channel, and a transposition of four such vectors gives the eight
  // lanes of each channel.
  VELMORA_INLINE void GatherColourPairs(const int32_t (&offsets)[lanes::kLanes], size_t below,
                                        lanes::Shorts (&pairs)[3]) const {
    using namespace lanes;
    HalfInts twoLanes[4];
    for (int v = 0; v < 4; ++v) {
      const uint64_t words[2] = {lanes::EightBytesAt(base + offsets[2 * v] + below),
                                 lanes::EightBytesAt(base + offsets[2 * v + 1] + below)};
      SixteenBytes bytes;
      memcpy(&bytes, words, sizeof bytes);
      // Double words: blue pairs, green pairs, red pairs, unused; each
      // pair the first lane's, then the second's.
      twoLanes[v] =
          (HalfInts)__builtin_shufflevector(bytes, bytes, 0, 3, 8, 11, 1, 4, 9, 12, 2, 5, 10, 13, 0, 0, 0, 0);
    }
    const HalfInts low01 = __builtin_shufflevector(twoLanes[0], twoLanes[1], 0, 4, 1, 5);
    const HalfInts high01 = __builtin_shufflevector(twoLanes[0], twoLanes[1], 2, 6, 3, 7);
    const HalfInts low23 = __builtin_shufflevector(twoLanes[2], twoLanes[3], 0, 4, 1, 5);
    const HalfInts high23 = __builtin_shufflevector(twoLanes[2], twoLanes[3], 2, 6, 3, 7);
    pairs[0] = (Shorts)__builtin_shufflevector(low01, low23, 0, 1, 4, 5);
    pairs[1] = (Shorts)__builtin_shufflevector(low01, low23, 2, 3, 6, 7);
    pairs[2] = (Shorts)__builtin_shufflevector(high01, high23, 0, 1, 4, 5);
  }

  // 24 bits: where a window block in one source row (every point on the
  // card, within nine columns) reads its two rows: rows yMin and yMin + 1
  // of the border copy, bytes 3 xMin .. 3 xMin + 31 (inside the copy, as
  // for the 8-bit windows: the right border holds 24 bytes and a row's
  // bytes past its end belong to the next row). pick gets each lane's byte
  // offsets of its pixel and the next in the window, for blue.
  VELMORA_INLINE const unsigned char* ColourWindow(const PointBlock& points,
                                                   lanes::SixteenBytes& pick) const {
    using namespace lanes;
    const Shorts first = ToShorts((points.x - SplatInt(points.xMin)) * 3);
    pick = (SixteenBytes)(first | ((first + 3) << 8));
    return base + static_cast<size_t>(points.yMin + kBorderWidth) * stride +
           3 * static_cast<size_t>(points.xMin + kBorderWidth);
  }

  // 24 bits: a block's pairs as blue and green in one register (the blues
  // in lanes 0 .. 7, the greens in 8 .. 15) and red in half of one.
  struct ColourPairs {
    __m256i blueGreen;
    __m128i red;
  };

  // The pairs of one source row of a window block: low and high are the
  // row's bytes 0 .. 15 and 16 .. 31 in both halves of a register (so that
  // one byte shuffle picks two channels' pairs), pick the lanes' byte
  // offsets (blue, green) with inHigh set where an offset lies in the high
  // bytes.
  static VELMORA_INLINE ColourPairs WindowRowPairs(const unsigned char* row, __m256i pick, __m256i inHigh) {
    const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row)));
    const __m256i high =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 16)));
    const __m256i blueGreen =
        _mm256_blendv_epi8(_mm256_shuffle_epi8(low, pick), _mm256_shuffle_epi8(high, pick), inHigh);
    // Red: blue's offsets plus two, in the low half.
    const __m128i pickRed = _mm_add_epi8(_mm256_castsi256_si128(pick), _mm_set1_epi8(2));
    const __m128i redHigh = _mm_cmpgt_epi8(pickRed, _mm_set1_epi8(15));
    const __m128i red = _mm_blendv_epi8(_mm_shuffle_epi8(_mm256_castsi256_si128(low), pickRed),
                                        _mm_shuffle_epi8(_mm256_castsi256_si128(high), pickRed), redHigh);
    return ColourPairs{blueGreen, red};
  }

  // 24 bits: the pairs of a block's lanes in their upper and lower source
  // rows. A window block in one source row reads its two rows' bytes as
  // 32-byte windows (ColourWindow); any other block, a window block over
  // two rows (which would need three windows) included, reads each lane's
  // own.
  VELMORA_INLINE void BlockColourPairs(const PointBlock& points, ColourPairs& upper,
                                       ColourPairs& lower) const {
    if (points.window && !points.twoRows) {
      lanes::SixteenBytes bluePick;
      const unsigned char* window = ColourWindow(points, bluePick);
      const __m128i blue = (__m128i)bluePick;
      const __m256i pick =
          _mm256_inserti128_si256(_mm256_castsi128_si256(blue), _mm_add_epi8(blue, _mm_set1_epi8(1)), 1);
      const __m256i inHigh = _mm256_cmpgt_epi8(pick, _mm256_set1_epi8(15));
      upper = WindowRowPairs(window, pick, inHigh);
      lower = WindowRowPairs(window + stride, pick, inHigh);
      return;
    }
    int32_t offsets[lanes::kLanes];
    // A window block carries no offsets of its own.
    lanes::StoreInts(offsets, points.window ? BlockBytes<24>(points.x, points.y, static_cast<int32_t>(stride))
                                            : points.offset);
    lanes::Shorts pairs[3];
    GatherColourPairs(offsets, 0, pairs);
    upper = ColourPairs{_mm256_set_m128i((__m128i)pairs[1], (__m128i)pairs[0]), (__m128i)pairs[2]};
    GatherColourPairs(offsets, stride, pairs);
    lower = ColourPairs{_mm256_set_m128i((__m128i)pairs[1], (__m128i)pairs[0]), (__m128i)pairs[2]};
  }

  // The sixteen lanes of one channel of two blocks: the point block's in
  // lanes 0 .. 7, the partner block's in 8 .. 15.
  static VELMORA_INLINE lanes::TwoBlockWords ChannelLanes(const ColourPairs& points,
                                                          const ColourPairs& partners, int channel) {
    using lanes::TwoBlockWords;
    if (channel == 0)
      return (TwoBlockWords)_mm256_permute2x128_si256(points.blueGreen, partners.blueGreen, 0x20);
    if (channel == 1)
      return (TwoBlockWords)_mm256_permute2x128_si256(points.blueGreen, partners.blueGreen, 0x31);
    return (TwoBlockWords)_mm256_set_m128i(partners.red, points.red);
  }
};

VELMORA_END_VARIANT
}  // namespace cardimage
