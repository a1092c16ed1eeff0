// The border copy's kept memory: see border_memory.h.
#include "rotatecrop/border_memory.h"

#include <stdlib.h>

#include "analysis/analysis_state.h"

namespace cardimage {
namespace {

// Frees the kept block when the library is unloaded or the process ends
// (the state record itself has no destructor, so it stays valid for this
// one whatever the order of the two).
struct KeptBorderRelease {
  ~KeptBorderRelease() { ReleaseKeptBorderMemory(); }
} keptBorderRelease;

}  // namespace

unsigned char* TakeBorderMemory(size_t bytes) {
  KeptMemory& kept = analysisState.keptBorder;
  if (kept.block != nullptr && kept.bytes >= bytes) {
    unsigned char* block = kept.block;
    kept = KeptMemory{nullptr, 0, block, kept.bytes};
    return block;
  }
  ReleaseKeptBorderMemory();
  unsigned char* block = static_cast<unsigned char*>(malloc(bytes));
  kept = KeptMemory{nullptr, 0, block, bytes};
  return block;
}

void KeepBorderMemory(unsigned char* block, size_t bytes) {
  if (block == nullptr) return;
  // A block handed out here may be longer than its last use.
  const KeptMemory& kept = analysisState.keptBorder;
  if (block == kept.lent && kept.lentBytes > bytes) bytes = kept.lentBytes;
  if (bytes > kKeptBorderBytesMax) {
    free(block);
    return;
  }
  ReleaseKeptBorderMemory();
  analysisState.keptBorder = KeptMemory{block, bytes, nullptr, 0};
}

void ReleaseKeptBorderMemory() {
  KeptMemory& kept = analysisState.keptBorder;
  free(kept.block);
  kept = KeptMemory{nullptr, 0, nullptr, 0};
}

}  // namespace cardimage
