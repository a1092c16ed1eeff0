// The 1-bit sampler's fast form (every method number for 1-bit pictures):
// as in the plain form (plain/one_bit_sampler.h), an output pixel on the
// card takes the bit of the source pixel at its whole source point, set
// or clear; the others keep the fill pattern. The output position is a
// byte and a bit that step with the run (rightward after bit 7 comes bit 0
// of the next byte, leftward before bit 0 comes bit 7 of the byte
// before); bits are tested and placed through the mask table, and at the
// AVX2 level the eight points of a whole output byte are read and tested
// at once (WholeByte).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <immintrin.h>

#include "BitmapImage.h"
#include "rotatecrop/bit_masks.h"
#include "rotatecrop/rotate_crop.h"
#include "rotatecrop/simd/source_points.h"
#include "rotatecrop/simd/vector_variant.h"

namespace cardimage {
VELMORA_BEGIN_VARIANT

struct OneBitSampler {
  static const int kBitCount = 1;
  static const bool kInterpolating = false;
  static const bool kBlockSampling = false;

  static size_t ScratchBytes(int) { return 0; }

  const unsigned char* base;  // the border copy

  OneBitSampler(const BitmapImage& bordered, const unsigned char*, void*, int) : base(bordered.pixels) {}

  // Off the card a bit keeps the fill pattern that the result was made with.
  // The bits of one output byte are gathered in a register (those the run
  // writes, and which of them are set) and the byte is changed once, so
  // that no pixel waits for the one before it to be stored.
  template <int kStep>
  VELMORA_INLINE void WriteRun(const SourcePoints& points, int first, int count, unsigned char* row,
                               int x0) const {
    const int32_t* __restrict onCard = points.onCard + first;
    const int32_t* __restrict offset = points.offset + first;
    const int32_t* __restrict column = points.x + first;
    unsigned char* byte = row + (x0 >> 3);
    int bit = x0 & 7;
    int k = 0;
    while (k < count) {
      // The pixels of this output byte: up to its last bit (forward) or
      // its first (backward).
      const int room = kStep > 0 ? 8 - bit : bit + 1;
      const int end = count - k < room ? count : k + room;
      unsigned written = 0;  // the byte's bits that the run writes
      unsigned set = 0;      // those of them that are set
#if defined(__AVX2__)
      if (end - k == 8) {
        WholeByte<kStep>(onCard + k, offset + k, column + k, written, set);
        k = end;
      }
#endif
      for (; k < end; ++k, bit += kStep) {
        // Source column x lies at column x + 8 of the copy: under the same
        // mask as x, in the byte the offset names.
        const unsigned keep = 0u - static_cast<unsigned>(onCard[k] != 0);
        const unsigned pixel = kPixelMask[bit] & keep;
        const unsigned sourceSet =
            0u - static_cast<unsigned>((base[offset[k]] & kPixelMask[column[k] & 7]) != 0);
        written |= pixel;
        set |= pixel & sourceSet;
      }
      *byte = static_cast<unsigned char>((*byte & ~written) | set);
      byte += kStep;
      bit = kStep > 0 ? 0 : 7;
    }
  }

#if defined(__AVX2__)
  // The eight points of a whole output byte at once, point 0 in the most
  // significant bit when forward and in the least when backward: lane i
  // takes the point of bit i. Each lane's source byte is read on its own
  // (a gather instruction is slow on many processors), its pixel shifted
  // into the sign bit of the lane, and the lanes' signs are the byte's
  // bits.
  template <int kStep>
  VELMORA_INLINE void WholeByte(const int32_t* onCard, const int32_t* offset, const int32_t* column,
                                unsigned& written, unsigned& set) const {
    constexpr int kLast = kStep > 0 ? 7 : 0;  // the point of lane 0
    constexpr int kNext = -kStep;             // from one lane's point to the next lane's
    __m128i bytes = _mm_cvtsi32_si128(base[offset[kLast]]);
    bytes = _mm_insert_epi8(bytes, base[offset[kLast + kNext]], 1);
    bytes = _mm_insert_epi8(bytes, base[offset[kLast + 2 * kNext]], 2);
    bytes = _mm_insert_epi8(bytes, base[offset[kLast + 3 * kNext]], 3);
    bytes = _mm_insert_epi8(bytes, base[offset[kLast + 4 * kNext]], 4);
    bytes = _mm_insert_epi8(bytes, base[offset[kLast + 5 * kNext]], 5);
    bytes = _mm_insert_epi8(bytes, base[offset[kLast + 6 * kNext]], 6);
    bytes = _mm_insert_epi8(bytes, base[offset[kLast + 7 * kNext]], 7);
    __m256i keep = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(onCard));
    __m256i columns = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(column));
    if (kStep > 0) {
      const __m256i reverse = _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0);
      keep = _mm256_permutevar8x32_epi32(keep, reverse);
      columns = _mm256_permutevar8x32_epi32(columns, reverse);
    }
    // Pixel c of a byte is its bit 7 - c: shifted by c + 24 into bit 31.
    const __m256i shifts =
        _mm256_add_epi32(_mm256_and_si256(columns, _mm256_set1_epi32(7)), _mm256_set1_epi32(24));
    const __m256i pixels = _mm256_sllv_epi32(_mm256_cvtepu8_epi32(bytes), shifts);
    const __m256i onCardLanes = _mm256_cmpgt_epi32(keep, _mm256_setzero_si256());  // onCard is 0 or 1
    written = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(onCardLanes)));
    set = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(pixels))) & written;
  }
#endif
};

VELMORA_END_VARIANT
}  // namespace cardimage
