// The heap blocks of the picture path: receive buffers, name buffers and
// the preparation's picture buffers all come from here, zero-filled, and
// go back here. The count of blocks held (pictureBlocksHeld of the
// library's state record, state/device_state.h) lets the tests check that
// every path of a call gives back everything it took.
#pragma once

#include <cstddef>
#include <cstdint>

namespace device {

// A zero-filled block of byteCount bytes (byteCount given in 64 bits: a
// size that the platform's size type cannot hold fails); nullptr when it
// cannot be allocated.
void* AllocatePictureMemory(std::uint64_t byteCount);
// Releases a block of AllocatePictureMemory; nullptr is ignored.
void ReleasePictureMemory(void* block);

}  // namespace device
