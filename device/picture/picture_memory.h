// The heap blocks of the picture path: receive buffers, name buffers and
// the preparation's picture buffers all come from here, zero-filled, and
// go back here. The count of blocks held lets the tests check that every
// path of a call gives back everything it took.
#pragma once

#include <cstddef>
#include <cstdint>

namespace device {

struct PictureMemoryState {
  std::int64_t blocksHeld = 0;          // allocated and not yet released
  std::int64_t refusedAllocations = 0;  // sizes the heap could not give (out of memory)
};

extern PictureMemoryState pictureMemory;

// A zero-filled block of byteCount bytes (byteCount given in 64 bits: a
// size that the platform's size type cannot hold fails); nullptr when it
// cannot be allocated.
void* AllocatePictureMemory(std::uint64_t byteCount);
// Releases a block of AllocatePictureMemory; nullptr is ignored.
void ReleasePictureMemory(void* block);

}  // namespace device
