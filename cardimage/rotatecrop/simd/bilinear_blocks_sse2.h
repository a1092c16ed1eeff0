// How the bilinear sampler's fast form reads the source pixel pairs of a
// block of eight points where SSE2 is the only vector unit (the sse2
// variant): SSE2 has no byte shuffle, so an 8-bit window block spans eight
// columns, read as they lie where the lanes' columns run one by one (at
// turns near a multiple of a quarter), and lane by lane otherwise; 24-bit
// blocks read each lane's own pixels. The values are those of the plain
// form's p00 p10 and p01 p11 (plain/bilinear_sampler.h).
#pragma once

// Included by bilinear_sampler.h alone.

namespace cardimage {
VELMORA_BEGIN_VARIANT

template <int kBytesPerPixel>
struct BilinearBlocks {
  // The largest column span of a window block's points (block_runs.h);
  // 24-bit blocks have none.
  static const int32_t kWindowColumns = kBytesPerPixel == 1 ? 7 : kNoWindow;

  const unsigned char* base;  // the border copy
  size_t stride;

  static VELMORA_INLINE uint16_t Pair(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[kBytesPerPixel] << 8));
  }

  // The pairs p[k] | p[k + 1] << 8 of k = 0 .. 7 (sixteen bytes from p lie
  // in the border copy, as for the windows), in reverse order when
  // backward.
  static VELMORA_INLINE lanes::Shorts RowPairs(const unsigned char* p, bool backward) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i pairs = _mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, 1));
    return (lanes::Shorts)(backward ? lanes::ReversedWords(pairs) : pairs);
  }

  // The pairs at offsets[kLane] and the row below into lane kLane of
  // upper and lower, and so on for the lanes after it: each pair inserted
  // in a register (pinsrw), where pairs stored one by one and read back
  // as a whole would wait for each other.
  template <int kLane>
  VELMORA_INLINE void InsertLanePairs(const int32_t (&offsets)[lanes::kLanes], __m128i& upper,
                                      __m128i& lower) const {
    upper = _mm_insert_epi16(upper, Pair(base + offsets[kLane]), kLane);
    lower = _mm_insert_epi16(lower, Pair(base + offsets[kLane] + stride), kLane);
    if constexpr (kLane + 1 < lanes::kLanes) InsertLanePairs<kLane + 1>(offsets, upper, lower);
  }

  // 8 bits: the pairs p00 | p10 << 8 and p01 | p11 << 8 of each lane.
  VELMORA_INLINE void BlockPairs(const PointBlock& points, lanes::Shorts& upperPairs,
                                 lanes::Shorts& lowerPairs) const {
    using namespace lanes;
    const int order = points.window ? SequentialColumns(points.x, points.xMin) : 0;
    if (order != 0) {
      const unsigned char* window =
          base + static_cast<size_t>(points.yMin + kBorderWidth) * stride + (points.xMin + kBorderWidth);
      const Shorts row0 = RowPairs(window, order < 0);
      const Shorts row1 = RowPairs(window + stride, order < 0);
      if (!points.twoRows) {
        upperPairs = row0;
        lowerPairs = row1;
        return;
      }
      const Shorts row2 = RowPairs(window + 2 * stride, order < 0);
      const Shorts inFirst = ToShorts(Equal(points.y, SplatInt(points.yMin)));
      upperPairs = Select(inFirst, row0, row1);
      lowerPairs = Select(inFirst, row1, row2);
      return;
    }
    int32_t offsets[kLanes];
    // A window block carries no offsets of its own.
    const int32_t rowBytes = static_cast<int32_t>(stride);
    StoreInts(offsets, points.window ? BlockBytes<8>(points.x, points.y, rowBytes) : points.offset);
    __m128i upper = _mm_setzero_si128(), lower = _mm_setzero_si128();
    InsertLanePairs<0>(offsets, upper, lower);
    upperPairs = (Shorts)upper;
    lowerPairs = (Shorts)lower;
  }

  // 24 bits: a block's pairs in one source row, a vector a channel (blue,
  // green, red). A lane's bytes interleaved with its bytes from three on
  // (its second pixel's) give its blue, green and red pairs as its first
  // three 16-bit words, and a transposition of the eight lanes' words
  // gives each channel's.
  VELMORA_INLINE void GatherColourPairs(const int32_t (&offsets)[lanes::kLanes], size_t below,
                                        lanes::Shorts (&pairs)[3]) const {
    using namespace lanes;
    __m128i words[kLanes];
    for (int lane = 0; lane < kLanes; ++lane) {
      const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + offsets[lane] + below));
      words[lane] = _mm_unpacklo_epi8(bytes, _mm_srli_epi64(bytes, 24));
    }
    __m128i lanePairs[4];  // words 0 .. 3 of lanes 2 q and 2 q + 1, interleaved
    for (int q = 0; q < 4; ++q) lanePairs[q] = _mm_unpacklo_epi16(words[2 * q], words[2 * q + 1]);
    const __m128i blueGreen0123 = _mm_unpacklo_epi32(lanePairs[0], lanePairs[1]);
    const __m128i red0123 = _mm_unpackhi_epi32(lanePairs[0], lanePairs[1]);
    const __m128i blueGreen4567 = _mm_unpacklo_epi32(lanePairs[2], lanePairs[3]);
    const __m128i red4567 = _mm_unpackhi_epi32(lanePairs[2], lanePairs[3]);
    pairs[0] = (Shorts)_mm_unpacklo_epi64(blueGreen0123, blueGreen4567);
    pairs[1] = (Shorts)_mm_unpackhi_epi64(blueGreen0123, blueGreen4567);
    pairs[2] = (Shorts)_mm_unpacklo_epi64(red0123, red4567);
  }

  // 24 bits: a block's pairs in its upper and lower source rows, a vector
  // a channel, read lane by lane.
  typedef lanes::Shorts ColourPairs[3];
  VELMORA_INLINE void BlockColourPairs(const PointBlock& points, ColourPairs& upper,
                                       ColourPairs& lower) const {
    int32_t offsets[lanes::kLanes];
    if (points.window) {
      // A window block carries no offsets of its own.
      lanes::StoreInts(offsets, BlockBytes<24>(points.x, points.y, static_cast<int32_t>(stride)));
    } else {
      lanes::StoreInts(offsets, points.offset);
    }
    GatherColourPairs(offsets, 0, upper);
    GatherColourPairs(offsets, stride, lower);
  }

  // The sixteen lanes of one channel of two blocks: the point block's in
  // lanes 0 .. 7, the partner block's in 8 .. 15.
  static VELMORA_INLINE lanes::TwoBlockWords ChannelLanes(const ColourPairs& points,
                                                          const ColourPairs& partners, int channel) {
    return (lanes::TwoBlockWords)lanes::JoinBlocks(points[channel], partners[channel]);
  }
};

VELMORA_END_VARIANT
}  // namespace cardimage
