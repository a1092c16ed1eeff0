// Heap blocks of the picture path, counted (see picture_memory.h).
#include "picture/picture_memory.h"

#include <cstdlib>

#include "state/device_state.h"

namespace device {

void* AllocatePictureMemory(std::uint64_t byteCount) {
  if (byteCount == 0 || byteCount > SIZE_MAX) return nullptr;
  void* block = std::calloc(static_cast<std::size_t>(byteCount), 1);
  if (block != nullptr) {
    ++deviceState.pictureBlocksHeld;
  } else {
    ++deviceState.pictureAllocationsRefused;
  }
  return block;
}

void ReleasePictureMemory(void* block) {
  if (block == nullptr) return;
  std::free(block);
  --deviceState.pictureBlocksHeld;
}

}  // namespace device
