// The border copy's memory, kept from one call to the next.
//
// A border copy is a little larger than the picture. Where the C runtime
// hands a block of that size straight back to the system when it is freed
// (the Windows heap does so for every block above about 512 KiB; glibc
// keeps such blocks for reuse), every call would get fresh pages, which the
// system supplies and zero-fills one by one as they are first written: for
// a 24-bit scan of 1300 x 900 under Wine that takes longer than the whole
// rest of a nearest-neighbour call. So the stage keeps the block of its
// last border copy (one block, of at most kKeptBorderBytesMax bytes) and
// makes the next border copy in it when it is large enough. Every call
// still releases all that it allocates: the border copy's block goes to
// the kept slot in place of the one kept before. The kept block is freed
// when the library is unloaded or the process ends
// (ReleaseKeptBorderMemory).
#pragma once

#include <stddef.h>

namespace cardimage {

// Largest block kept between calls: a border copy of a 24-bit picture of
// about 4600 x 4600 pixels.
const size_t kKeptBorderBytesMax = size_t{64} << 20;

// A malloc'd block of at least bytes bytes: the kept block when it is
// large enough (it is then no longer kept), else a new one (the kept block,
// too small, is freed). Null when the allocation fails. The caller owns the
// block: it frees it, or hands it to KeepBorderMemory.
unsigned char* TakeBorderMemory(size_t bytes);

// Keeps block (malloc'd, at least bytes long; null is harmless) for the
// next TakeBorderMemory in place of the block kept before, which is freed;
// a block above kKeptBorderBytesMax is freed instead.
void KeepBorderMemory(unsigned char* block, size_t bytes);

// Frees the kept block, if any.
void ReleaseKeptBorderMemory();

}  // namespace cardimage
