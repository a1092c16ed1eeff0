// The edge scans' inner search for 8, 24 and 1-bit pictures: the first
// pixel of a row, or of each of sixteen columns, whose gray level reaches the
// threshold, looking from either end. Sixteen bytes are compared at once
// where the processor has SSE2 (every x86-64 and our 32-bit Windows
// build); the answer is the one the pixel-by-pixel search gives.
//
// A 24-bit pixel's gray level never exceeds its largest channel (the luma
// weights sum to one, and the three rounded table entries of a level m
// sum to at most 1024 m + 1), so sixteen pixels whose 48 bytes all stay
// below the threshold are all dark; only where some byte reaches it are
// the pixels' gray levels computed.
//
// A 1-bit pixel is bright when its bit is set (gray 255) and the
// threshold lies in 1 .. 255; the search skips bytes, and sixteen bytes at
// once, that hold no set bit.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/gray_level.h"
#include "analysis/prefetch_rows.h"

namespace cardimage {

const int kBrightColumns = 16;  // columns searched together

// A 16-bit mask of the bytes of p[0 .. 15] that reach threshold (1 ..
// 255), bit k for byte k.
inline unsigned BrightMask16(const unsigned char* p, int threshold) {
#if defined(__SSE2__)
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
  // bytes >= limit exactly where max(bytes, limit) == bytes (unsigned).
  const __m128i bright = _mm_cmpeq_epi8(_mm_max_epu8(bytes, limit), bytes);
  return static_cast<unsigned>(_mm_movemask_epi8(bright));
#else
  unsigned mask = 0;
  for (int k = 0; k < 16; ++k) mask |= (p[k] >= threshold ? 1u : 0u) << k;
  return mask;
#endif
}

inline int LowestBit(unsigned mask) { return __builtin_ctz(mask); }
inline int HighestBit(unsigned mask) { return 31 - __builtin_clz(mask); }

// The row searches' answers that need no pixel: none for an empty range
// or a threshold above 255, the first pixel looked at (whenAll) for a
// threshold of 0 or less, which every gray level reaches.
inline bool SettledWithoutPixels(int left, int right, int threshold, int whenAll, int& answer) {
  if (left > right || threshold > 255) {
    answer = -1;
    return true;
  }
  if (threshold <= 0) {
    answer = whenAll;
    return true;
  }
  return false;
}

// The first x from left up to right whose gray level reaches threshold,
// or -1; one overload a pixel format, chosen by its gray sampler.
inline int FirstBrightFromLeft(const unsigned char* row, int left, int right, int threshold, GraySampler8) {
  int settled;
  if (SettledWithoutPixels(left, right, threshold, left, settled)) return settled;
  int x = left;
  for (; x + 15 <= right; x += 16) {
    const unsigned mask = BrightMask16(row + x, threshold);
    if (mask != 0) return x + LowestBit(mask);
  }
  for (; x <= right; ++x) {
    if (row[x] >= threshold) return x;
  }
  return -1;
}

// The first x from right down to left whose gray level reaches
// threshold, or -1.
inline int FirstBrightFromRight(const unsigned char* row, int left, int right, int threshold, GraySampler8) {
  int settled;
  if (SettledWithoutPixels(left, right, threshold, right, settled)) return settled;
  int x = right;
  for (; x - 15 >= left; x -= 16) {
    const unsigned mask = BrightMask16(row + x - 15, threshold);
    if (mask != 0) return x - 15 + HighestBit(mask);
  }
  for (; x >= left; --x) {
    if (row[x] >= threshold) return x;
  }
  return -1;
}

// The column search of every pixel format: for the columns x0 .. x0 + 15,
// the first row from top down to bottom (first[k]) and from bottom up to
// top (last[k]) where column x0 + k reaches threshold, or -1.
// brightColumns(y) gives the columns of row y that reach a threshold of 1
// .. 255, bit k for column x0 + k; their bytes are bytes firstByte ..
// lastByte of each row. The walks ask for those bytes of the row
// kColumnPrefetchRows ahead (prefetch_rows.h).
const int kColumnPrefetchRows = 16;

template <class BrightColumns>
inline void SearchColumns(const unsigned char* const* rows, int firstByte, int lastByte, int top, int bottom,
                          int threshold, BrightColumns brightColumns, int (&first)[kBrightColumns],
                          int (&last)[kBrightColumns]) {
  for (int k = 0; k < kBrightColumns; ++k) first[k] = last[k] = -1;
  if (top > bottom || threshold > 255) return;
  if (threshold <= 0) {
    for (int k = 0; k < kBrightColumns; ++k) {
      first[k] = top;
      last[k] = bottom;
    }
    return;
  }
  const unsigned all = (1u << kBrightColumns) - 1;
  unsigned found = 0;
  auto prefetch = [&](int y) { PrefetchBytes(rows[y], firstByte, lastByte); };
  for (int y = top; y <= bottom && found != all; ++y) {
    if (y + kColumnPrefetchRows <= bottom) prefetch(y + kColumnPrefetchRows);
    unsigned fresh = brightColumns(y) & ~found;
    found |= fresh;
    for (; fresh != 0; fresh &= fresh - 1) first[LowestBit(fresh)] = y;
  }
  found = 0;
  for (int y = bottom; y >= top && found != all; --y) {
    if (y - kColumnPrefetchRows >= top) prefetch(y - kColumnPrefetchRows);
    unsigned fresh = brightColumns(y) & ~found;
    found |= fresh;
    for (; fresh != 0; fresh &= fresh - 1) last[LowestBit(fresh)] = y;
  }
}

// SearchColumns for the pixels x0 .. x0 + 15 of the rows, which must lie in
// them; one overload a pixel format.
inline void BrightInColumns(const unsigned char* const* rows, int x0, int top, int bottom, int threshold,
                            GraySampler8, int (&first)[kBrightColumns], int (&last)[kBrightColumns]) {
  SearchColumns(
      rows, x0, x0 + kBrightColumns - 1, top, bottom, threshold,
      [&](int y) { return BrightMask16(rows[y] + x0, threshold); }, first, last);
}

// True when some byte of the sixteen 24-bit pixels from p reaches
// threshold (1 .. 255): only then may one of them be bright.
inline bool MayHoldBright48(const unsigned char* p, int threshold) {
  return (BrightMask16(p, threshold) | BrightMask16(p + 16, threshold) | BrightMask16(p + 32, threshold)) !=
         0;
}

inline int FirstBrightFromLeft(const unsigned char* row, int left, int right, int threshold,
                               GraySampler24 gray) {
  int settled;
  if (SettledWithoutPixels(left, right, threshold, left, settled)) return settled;
  int x = left;
  for (; x + 15 <= right; x += 16) {
    if (!MayHoldBright48(row + 3 * x, threshold)) continue;
    for (int k = 0; k < 16; ++k)
      if (gray(row, x + k) >= threshold) return x + k;
  }
  for (; x <= right; ++x)
    if (gray(row, x) >= threshold) return x;
  return -1;
}

inline int FirstBrightFromRight(const unsigned char* row, int left, int right, int threshold,
                                GraySampler24 gray) {
  int settled;
  if (SettledWithoutPixels(left, right, threshold, right, settled)) return settled;
  int x = right;
  for (; x - 15 >= left; x -= 16) {
    if (!MayHoldBright48(row + 3 * (x - 15), threshold)) continue;
    for (int k = 0; k < 16; ++k)
      if (gray(row, x - k) >= threshold) return x - k;
  }
  for (; x >= left; --x)
    if (gray(row, x) >= threshold) return x;
  return -1;
}

// 24-bit pixels: gray levels only in rows where some byte of the sixteen
// pixels reaches the threshold.
inline void BrightInColumns(const unsigned char* const* rows, int x0, int top, int bottom, int threshold,
                            GraySampler24 gray, int (&first)[kBrightColumns], int (&last)[kBrightColumns]) {
  SearchColumns(
      rows, 3 * x0, 3 * (x0 + kBrightColumns) - 1, top, bottom, threshold,
      [&](int y) {
        const unsigned char* row = rows[y];
        unsigned bright = 0;
        if (!MayHoldBright48(row + 3 * x0, threshold)) return bright;
        for (int k = 0; k < kBrightColumns; ++k) bright |= (gray(row, x0 + k) >= threshold ? 1u : 0u) << k;
        return bright;
      },
      first, last);
}

inline bool BitSet(const unsigned char* row, int x) { return (row[x >> 3] & (0x80 >> (x & 7))) != 0; }

// 1-bit pixels: the first pixel in the highest bit of each byte.
inline int FirstBrightFromLeft(const unsigned char* row, int left, int right, int threshold, GraySampler1) {
  int settled;
  if (SettledWithoutPixels(left, right, threshold, left, settled)) return settled;
  int x = left;
  for (; x <= right && (x & 7) != 0; ++x)
    if (BitSet(row, x)) return x;
  while (x + 127 <= right && BrightMask16(row + (x >> 3), 1) == 0) x += 128;
  for (; x + 7 <= right; x += 8) {
    const unsigned byte = row[x >> 3];
    if (byte != 0) return x + __builtin_clz(byte) - 24;
  }
  for (; x <= right; ++x)
    if (BitSet(row, x)) return x;
  return -1;
}

inline int FirstBrightFromRight(const unsigned char* row, int left, int right, int threshold, GraySampler1) {
  int settled;
  if (SettledWithoutPixels(left, right, threshold, right, settled)) return settled;
  int x = right;
  for (; x >= left && (x & 7) != 7; --x)
    if (BitSet(row, x)) return x;
  while (x - 127 >= left && BrightMask16(row + ((x - 127) >> 3), 1) == 0) x -= 128;
  for (; x - 7 >= left; x -= 8) {
    const unsigned byte = row[x >> 3];
    if (byte != 0) return x - __builtin_ctz(byte);
  }
  for (; x >= left; --x)
    if (BitSet(row, x)) return x;
  return -1;
}

// The set bits of 1-bit pixels x0 .. x0 + 15 of a row, bit k for pixel
// x0 + k (reading only the bytes that hold them).
inline unsigned ColumnBits16(const unsigned char* row, int x0) {
  const unsigned char* p = row + (x0 >> 3);
  const int shift = x0 & 7;
  unsigned word = (static_cast<unsigned>(p[0]) << 16) | (static_cast<unsigned>(p[1]) << 8);
  if (shift != 0) word |= p[2];
  unsigned bits = ((word << shift) >> 8) & 0xFFFFu;  // pixel x0 in bit 15
  // The sixteen bits reversed: neighbours, pairs, nibbles, bytes swapped.
  bits = ((bits >> 1) & 0x5555u) | ((bits & 0x5555u) << 1);
  bits = ((bits >> 2) & 0x3333u) | ((bits & 0x3333u) << 2);
  bits = ((bits >> 4) & 0x0F0Fu) | ((bits & 0x0F0Fu) << 4);
  bits = ((bits >> 8) & 0x00FFu) | ((bits & 0x00FFu) << 8);
  return bits;
}

inline void BrightInColumns(const unsigned char* const* rows, int x0, int top, int bottom, int threshold,
                            GraySampler1, int (&first)[kBrightColumns], int (&last)[kBrightColumns]) {
  SearchColumns(
      rows, x0 >> 3, (x0 + kBrightColumns - 1) >> 3, top, bottom, threshold,
      [&](int y) { return ColumnBits16(rows[y], x0); }, first, last);
}

}  // namespace cardimage
