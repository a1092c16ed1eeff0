// Asking the processor ahead of time for picture bytes that a scan will
// read: rows lie a stride apart, often a page or more, where its own
// prefetching does not look.
#pragma once

namespace cardimage {

// The byte of a row that holds pixel x of a 24, 8 or 1-bit picture.
inline int PixelByte(int bitCount, int x) { return bitCount == 1 ? x >> 3 : x * (bitCount / 8); }

// Asks for the bytes first .. last of row, a cache line at a time.
inline void PrefetchBytes(const unsigned char* row, int first, int last) {
  for (int b = first; b < last; b += 64) __builtin_prefetch(row + b);
  __builtin_prefetch(row + last);
}

}  // namespace cardimage
