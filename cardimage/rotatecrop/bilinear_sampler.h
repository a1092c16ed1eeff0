// Bilinear samplers (methods 2 for 24 and 8 bits): each channel blends the
// 2 x 2 source pixels at the truncated source point with the phases in
// tenths, by TenthTable entries and additions only:
//   top    = [10 - px][p00] + [px][p10]
//   bottom = [10 - px][p01] + [px][p11]
//   value  = [10 - py][top] + [py][bottom]
// A run is done in three loops: the neighbourhoods are gathered into
// arrays, one plane a channel (each pair p00 p10 and p01 p11 as one 16-bit
// word), the blend runs over those arrays with the table's entries
// computed (TenthShare), which the compiler vectorises, and each pixel is
// written: its value on the card, the fill colour elsewhere. Blocks of
// points blend sixteen lanes at once with each lane's phase weights made
// once for all its blends (BlendTenths), and leave out the whole levels
// of phases 0 and 10 where no lane has one.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "BitmapImage.h"
#include "rotatecrop/source_points.h"
#include "rotatecrop/tenth_table.h"
#include "rotatecrop/vector_variant.h"

namespace cardimage {
VELMORA_BEGIN_VARIANT

template <int kBytesPerPixel>
struct BilinearSampler {
  static const int kBitCount = 8 * kBytesPerPixel;
  static const bool kInterpolating = true;
  static const bool kBlockSampling = true;  // see block_runs.h
  // A block's output pixels; a partner block's 24-bit run is backward.
  typedef typename std::conditional<kBytesPerPixel == 1, lanes::EightBytes, lanes::ColourRun>::type Values;

  // One lane a point in each channel's plane: for 24 bits the blues, the
  // greens and the reds of a run lie in three planes one after another,
  // so that every point's phases are read once for its three channels.
  static size_t LaneEntries(int runLength) { return (static_cast<size_t>(runLength) + 31) / 32 * 32; }
  // upper, lower, value, each one plane a channel.
  static const int kLaneArrays = 3 * kBytesPerPixel;
  static size_t ScratchBytes(int runLength) {
    return kLaneArrays * LaneEntries(runLength) * sizeof(uint16_t);
  }

  const unsigned char* base;  // the border copy
  size_t stride;
  size_t plane;  // lanes from one channel's plane to the next
  unsigned char fill[kBytesPerPixel];
  uint16_t* upper;  // p00 | p10 << 8 of each lane
  uint16_t* lower;  // p01 | p11 << 8
  uint16_t* value;  // the blend

  // scratch: ScratchBytes(runLength) bytes.
  BilinearSampler(const BitmapImage& bordered, const unsigned char* fillColor, void* scratch, int runLength)
      : base(bordered.pixels), stride(static_cast<size_t>(bordered.stride)), plane(LaneEntries(runLength)) {
    uint16_t* next = static_cast<uint16_t*>(scratch);
    upper = next;
    lower = next + kBytesPerPixel * plane;
    value = next + 2 * kBytesPerPixel * plane;
    for (int channel = 0; channel < kBytesPerPixel; ++channel) fill[channel] = fillColor[channel];
  }

  // The eight bytes from p, the first in the lowest bits (the two bytes
  // after a pixel pair are always inside the border copy's row).
  static VELMORA_INLINE uint64_t EightBytes(const unsigned char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t word;
    memcpy(&word, p, sizeof word);
#else
    uint64_t word = 0;
    for (int k = 0; k < 8; ++k) word |= static_cast<uint64_t>(p[k]) << (8 * k);
#endif
    return word;
  }

  static VELMORA_INLINE uint16_t Pair(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[kBytesPerPixel] << 8));
  }

  // value[lane] = the blend of the lane's two pairs with its phases, in
  // each channel's plane; the weights of a lane serve all its channels.
  static VELMORA_INLINE void Blend(const uint16_t* __restrict upper, const uint16_t* __restrict lower,
                                   const int32_t* __restrict phaseX, const int32_t* __restrict phaseY,
                                   int lanes, size_t plane, uint16_t* __restrict value) {
    for (int lane = 0; lane < lanes; ++lane) {
      const int16_t px = static_cast<int16_t>(phaseX[lane]);
      const int16_t py = static_cast<int16_t>(phaseY[lane]);
      const int16_t qx = static_cast<int16_t>(kTenths - px);
      const int16_t qy = static_cast<int16_t>(kTenths - py);
      for (int channel = 0; channel < kBytesPerPixel; ++channel) {
        const uint16_t up = upper[channel * plane + lane];
        const uint16_t low = lower[channel * plane + lane];
        const int16_t top = static_cast<int16_t>(TenthShare(qx, static_cast<int16_t>(up & 0xFF)) +
                                                 TenthShare(px, static_cast<int16_t>(up >> 8)));
        const int16_t bottom = static_cast<int16_t>(TenthShare(qx, static_cast<int16_t>(low & 0xFF)) +
                                                    TenthShare(px, static_cast<int16_t>(low >> 8)));
        value[channel * plane + lane] = static_cast<uint16_t>(TenthShare(qy, top) + TenthShare(py, bottom));
      }
    }
  }

  // 8 bits, block sampling (block_runs.h). The pairs p00 | p10 << 8 and
  // p01 | p11 << 8 of each lane of a block. A window block (every point
  // on the card, in two source rows and 15 columns, which is the case
  // almost everywhere but at the card's edges and at large angles) loads
  // its rows as 16-byte windows and picks each lane's pairs out by byte
  // shuffles; any other block reads each lane's own.
  // The largest column span of a window block's points: the pixel after
  // the last point's lies in the window too (16 bytes of 8 bits, 32 bytes
  // of 24 bits).
  // SSE2 alone has no byte shuffle: there an 8-bit window spans eight
  // columns, read as they lie where the lanes' columns run one by one (at
  // turns near a multiple of a quarter), lane by lane otherwise; 24-bit
  // blocks read their lanes' own pixels.
  static const int32_t kWindowColumns = VELMORA_SSE2_LANES    ? (kBytesPerPixel == 1 ? 7 : kNoWindow)
                                        : kBytesPerPixel == 1 ? 14
                                                              : 8;
#if VELMORA_SSE2_LANES
  // The pairs p[k] | p[k + 1] << 8 of k = 0 .. 7 (sixteen bytes from p lie
  // in the border copy, as for the windows), in reverse order when
  // backward.
  static VELMORA_INLINE lanes::Shorts RowPairs(const unsigned char* p, bool backward) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i pairs = _mm_unpacklo_epi8(bytes, _mm_srli_si128(bytes, 1));
    return (lanes::Shorts)(backward ? lanes::ReversedWords(pairs) : pairs);
  }
#endif
#if VELMORA_SSE2_LANES
  // The pairs at offsets[kLane] and the row below into lane kLane of
  // upper and lower, and so on for the lanes after it.
  template <int kLane>
  VELMORA_INLINE void InsertLanePairs(const int32_t (&offsets)[lanes::kLanes], __m128i& upper,
                                      __m128i& lower) const {
    upper = _mm_insert_epi16(upper, Pair(base + offsets[kLane]), kLane);
    lower = _mm_insert_epi16(lower, Pair(base + offsets[kLane] + stride), kLane);
    if constexpr (kLane + 1 < lanes::kLanes) InsertLanePairs<kLane + 1>(offsets, upper, lower);
  }
#endif
  VELMORA_INLINE void BlockPairs(const PointBlock& points, lanes::Shorts& upperPairs,
                                 lanes::Shorts& lowerPairs) const {
    using namespace lanes;
#if VELMORA_SSE2_LANES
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
    // Each pair inserted in a register (pinsrw): stored one by one and
    // read back as a whole, the pairs would wait for each other.
    __m128i upper = _mm_setzero_si128(), lower = _mm_setzero_si128();
    InsertLanePairs<0>(offsets, upper, lower);
    upperPairs = (Shorts)upper;
    lowerPairs = (Shorts)lower;
#else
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
#endif
  }

  // The blend of each lane's pairs with its phases, sixteen lanes at once.
  // kAcrossWhole and kDownWhole: whether the weights have lanes of whole
  // levels (HasWholeLevels); blocks mostly have none across, since the
  // phases across change little from one step to the next at small turns.
  template <bool kAcrossWhole, bool kDownWhole>
  static VELMORA_INLINE lanes::TwoBlockWords BlendLanes(lanes::TwoBlockWords upper,
                                                        lanes::TwoBlockWords lower,
                                                        const TenthWeights& across,
                                                        const TenthWeights& down) {
    const lanes::TwoBlockWords top = BlendTenthPairs<kAcrossWhole>(across, upper);
    const lanes::TwoBlockWords bottom = BlendTenthPairs<kAcrossWhole>(across, lower);
    return BlendTenths<kDownWhole>(down, top, bottom);
  }

  // blend(acrossWhole, downWhole) with each as std::true_type or
  // std::false_type, as the weights have lanes of whole levels or not.
  // (The 8-bit blocks test the weights across alone: across and down, the
  // 8-bit traversal of eight rows at once came out slower.)
  template <class Blend>
  static VELMORA_INLINE void WithWholeLevels(const TenthWeights& across, const TenthWeights& down,
                                             Blend blend) {
    const bool downWhole = HasWholeLevels(down);
    if (HasWholeLevels(across)) {
      if (downWhole) {
        blend(std::true_type{}, std::true_type{});
      } else {
        blend(std::true_type{}, std::false_type{});
      }
    } else if (downWhole) {
      blend(std::false_type{}, std::true_type{});
    } else {
      blend(std::false_type{}, std::false_type{});
    }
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
#if VELMORA_SSE2_LANES
    // SSE2 has no byte shuffle: a lane's bytes interleaved with its bytes
    // from three on (its second pixel's) give its blue, green and red
    // pairs as its first three 16-bit words, and a transposition of the
    // eight lanes' words gives each channel's.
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
    return;
#endif
    HalfInts twoLanes[4];
    for (int v = 0; v < 4; ++v) {
      const uint64_t words[2] = {EightBytes(base + offsets[2 * v] + below),
                                 EightBytes(base + offsets[2 * v + 1] + below)};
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

  // 24 bits: a window block's pairs in one source row, from the row's 32
  // bytes from the block's first column: pick holds each lane's byte
  // offsets of its pixel and the next, for blue; green and red follow.
  static VELMORA_INLINE void WindowColourPairs(const unsigned char* row, lanes::SixteenBytes pick,
                                               lanes::Shorts (&pairs)[3]) {
    using namespace lanes;
    const SixteenBytes low = LoadSixteen(row);
    const SixteenBytes high = LoadSixteen(row + 16);
    for (int channel = 0; channel < 3; ++channel) {
      const SixteenBytes index = pick + static_cast<unsigned char>(channel);
      const SixteenBytes inHigh = (SixteenBytes)(index > 15);
      pairs[channel] = (Shorts)Select(inHigh, ShuffleBytes(high, index), ShuffleBytes(low, index));
    }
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

  // The byte offsets of a block's pixels (a window block carries none of
  // its own).
  VELMORA_INLINE void LaneOffsets(const PointBlock& points, int32_t (&offsets)[lanes::kLanes]) const {
    lanes::StoreInts(offsets, points.window
                                  ? BlockBytes<kBitCount>(points.x, points.y, static_cast<int32_t>(stride))
                                  : points.offset);
  }

  // 24 bits: the pairs of a block's lanes in their upper and lower source
  // rows. A window block in one source row reads its two rows' bytes as
  // 32-byte windows (ColourWindow); any other block reads each lane's own
  // (for a window block over two rows, which would need three windows,
  // that is faster).
  VELMORA_INLINE void BlockColourPairs(const PointBlock& points, lanes::Shorts (&upperPairs)[3],
                                       lanes::Shorts (&lowerPairs)[3]) const {
    if (points.window && !points.twoRows) {
      lanes::SixteenBytes pick;
      const unsigned char* window = ColourWindow(points, pick);
      WindowColourPairs(window, pick, upperPairs);
      WindowColourPairs(window + stride, pick, lowerPairs);
      return;
    }
    int32_t offsets[lanes::kLanes];
    LaneOffsets(points, offsets);
    GatherColourPairs(offsets, 0, upperPairs);
    GatherColourPairs(offsets, stride, lowerPairs);
  }

#if defined(__AVX2__)
  // 24 bits, AVX2: a block's pairs as blue and green in one register (the
  // blues in lanes 0 .. 7, the greens in 8 .. 15) and red in half of one.
  // A window's row is read into both halves of a register, so that one
  // byte shuffle picks two channels' pairs.
  struct ColourPairs {
    __m256i blueGreen;
    __m128i red;
  };

  // The pairs of one source row of a window block: low and high are the
  // row's bytes 0 .. 15 and 16 .. 31 in both halves of a register, pick the
  // lanes' byte offsets (blue, green) with inHigh set where an offset lies
  // in the high bytes.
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

  // The pairs of a block's lanes in their upper and lower source rows, as
  // the generic BlockColourPairs reads them.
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
    LaneOffsets(points, offsets);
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
#endif

  // The blends of two blocks of points, computed together in sixteen lanes
  // (a vector a channel for 24 bits, sharing each lane's weights), or the
  // fill colour where a point is off the card.
  VELMORA_INLINE void SampleBlocks(const PointBlock& points, const PointBlock& partners, Values& pointValues,
                                   Values& partnerValues) const {
    using namespace lanes;
    if constexpr (kBytesPerPixel == 1) {
      Shorts upperA, lowerA, upperB, lowerB;
      BlockPairs(points, upperA, lowerA);
      BlockPairs(partners, upperB, lowerB);
      const TenthWeights across =
          MakeTenthWeights((TwoBlockWords)JoinLowHalves(points.phaseX, partners.phaseX));
      const TenthWeights down =
          MakeTenthWeights((TwoBlockWords)JoinLowHalves(points.phaseY, partners.phaseY));
      const TwoBlockWords onCard = (TwoBlockWords)JoinLowHalves(points.onCard, partners.onCard);
      const TwoBlockWords upper = (TwoBlockWords)JoinBlocks(upperA, upperB);
      const TwoBlockWords lower = (TwoBlockWords)JoinBlocks(lowerA, lowerB);
      const TwoBlockWords blend = HasWholeLevels(across)
                                      ? BlendLanes<true, true>(upper, lower, across, down)
                                      : BlendLanes<false, true>(upper, lower, across, down);
      const TwoBlockWords background = SplatWord(fill[0]);
      const TwoBlockWords value = Select(onCard, blend, background);
      const SixteenBytes bytes = NarrowLevels(value);
      pointValues = bytes;
      partnerValues =
          __builtin_shufflevector(bytes, bytes, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1, 2, 3, 4, 5, 6, 7);
    } else {
      const TenthWeights across =
          MakeTenthWeights((TwoBlockWords)JoinLowHalves(points.phaseX, partners.phaseX));
      const TenthWeights down =
          MakeTenthWeights((TwoBlockWords)JoinLowHalves(points.phaseY, partners.phaseY));
      const TwoBlockWords onCard = (TwoBlockWords)JoinLowHalves(points.onCard, partners.onCard);
#if defined(__AVX2__)
      ColourPairs upperA, lowerA, upperB, lowerB;
      BlockColourPairs(points, upperA, lowerA);
      BlockColourPairs(partners, upperB, lowerB);
#else
      Shorts upperA[3], lowerA[3], upperB[3], lowerB[3];
      BlockColourPairs(points, upperA, lowerA);
      BlockColourPairs(partners, upperB, lowerB);
#endif
      TwoBlockWords values[3];  // blue, green, red of the sixteen lanes
      WithWholeLevels(across, down, [&](auto acrossWhole, auto downWhole) {
        for (int channel = 0; channel < 3; ++channel) {
#if defined(__AVX2__)
          const TwoBlockWords upper = ChannelLanes(upperA, upperB, channel);
          const TwoBlockWords lower = ChannelLanes(lowerA, lowerB, channel);
#else
          const TwoBlockWords upper = (TwoBlockWords)JoinBlocks(upperA[channel], upperB[channel]);
          const TwoBlockWords lower = (TwoBlockWords)JoinBlocks(lowerA[channel], lowerB[channel]);
#endif
          const TwoBlockWords blend = BlendLanes<acrossWhole(), downWhole()>(upper, lower, across, down);
          const TwoBlockWords background = SplatWord(fill[channel]);
          values[channel] = Select(onCard, blend, background);
        }
      });
      PackColourRuns(values[0] | (values[1] << 8), values[2], pointValues, partnerValues);
    }
  }

  template <int kStep>
  VELMORA_INLINE void WriteRun(const SourcePoints& points, int first, int count, unsigned char* row,
                               int x0) const {
    const int32_t* __restrict offset = points.offset + first;
    const int32_t* __restrict onCard = points.onCard + first;
    unsigned char* __restrict out = row + x0 * kBytesPerPixel;
    uint16_t* __restrict ups = upper;
    uint16_t* __restrict lows = lower;
    if (kBytesPerPixel == 1) {
#pragma GCC unroll 4
      for (int k = 0; k < count; ++k) {
        const unsigned char* p = base + offset[k];
        ups[k] = Pair(p);
        lows[k] = Pair(p + stride);
      }
      Blend(ups, lows, points.phaseX + first, points.phaseY + first, count, plane, value);
      const uint16_t* __restrict blended = value;
      const int32_t background = fill[0];
      for (int k = 0; k < count; ++k) {
        const int32_t keep = -onCard[k];  // all bits set on the card
        out[kStep * k] = static_cast<unsigned char>((blended[k] & keep) | (background & ~keep));
      }
      return;
    }
    // 24 bits: blue, green and red of a point in the three planes.
    const unsigned char* const from = base;
    const size_t below = stride;
    const size_t g = plane;
    const size_t r = 2 * plane;
    for (int k = 0; k < count; ++k) {
      // The two pixels of a row in one word: b0 g0 r0 b1 g1 r1 in its low bytes.
      const uint64_t top = EightBytes(from + offset[k]);
      const uint64_t bottom = EightBytes(from + offset[k] + below);
      ups[k] = static_cast<uint16_t>((top & 0xFF) | ((top >> 16) & 0xFF00));
      ups[g + k] = static_cast<uint16_t>(((top >> 8) & 0xFF) | ((top >> 24) & 0xFF00));
      ups[r + k] = static_cast<uint16_t>(((top >> 16) & 0xFF) | ((top >> 32) & 0xFF00));
      lows[k] = static_cast<uint16_t>((bottom & 0xFF) | ((bottom >> 16) & 0xFF00));
      lows[g + k] = static_cast<uint16_t>(((bottom >> 8) & 0xFF) | ((bottom >> 24) & 0xFF00));
      lows[r + k] = static_cast<uint16_t>(((bottom >> 16) & 0xFF) | ((bottom >> 32) & 0xFF00));
    }
    Blend(ups, lows, points.phaseX + first, points.phaseY + first, count, plane, value);
    const uint16_t* __restrict blended = value;
    const uint32_t background = static_cast<uint32_t>(fill[0]) | (static_cast<uint32_t>(fill[1]) << 8) |
                                (static_cast<uint32_t>(fill[2]) << 16);
    for (int k = 0; k < count; ++k) {
      unsigned char* pixel = out + kStep * k * kBytesPerPixel;
      const uint32_t keep = static_cast<uint32_t>(-onCard[k]);  // all bits set on the card
      const uint32_t colour = static_cast<uint32_t>(blended[k]) |
                              (static_cast<uint32_t>(blended[g + k]) << 8) |
                              (static_cast<uint32_t>(blended[r + k]) << 16);
      const uint32_t chosen = (colour & keep) | (background & ~keep);
      pixel[0] = static_cast<unsigned char>(chosen);
      pixel[1] = static_cast<unsigned char>(chosen >> 8);
      pixel[2] = static_cast<unsigned char>(chosen >> 16);
    }
  }
};

VELMORA_END_VARIANT
}  // namespace cardimage
