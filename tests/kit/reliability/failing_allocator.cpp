// The replaced allocator (see failing_allocator.h). Blocks held are kept in
// a fixed open-addressing table, so that the bookkeeping itself never
// allocates. glibc lets a program replace malloc and its relatives this way
// and uses the replacement for its own allocations too.
#include "failing_allocator.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void __libc_free(void* block);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace reliability {
namespace {

constexpr std::size_t kSlots = 1 << 16;  // blocks held at once in a window
void* const kRemoved = reinterpret_cast<void*>(1);

struct HeldBlock {
  void* block;
  std::size_t size;
};

HeldBlock held[kSlots];
bool armed = false;
long failAt = 0;
long counted = 0;
bool failedOne = false;
long blocksHeld = 0;
std::size_t bytesHeld = 0;
thread_local int harnessDepth = 0;

std::size_t SlotOf(void* block) {
  return (reinterpret_cast<std::uintptr_t>(block) >> 4) * 0x9E3779B97F4A7C15ull % kSlots;
}

void Keep(void* block, std::size_t size) {
  for (std::size_t i = SlotOf(block), n = 0; n < kSlots; i = (i + 1) % kSlots, ++n) {
    if (held[i].block == nullptr || held[i].block == kRemoved) {
      held[i] = {block, size};
      ++blocksHeld;
      bytesHeld += size;
      return;
    }
  }
  std::abort();  // more blocks held than the table has slots
}

void Forget(void* block) {
  for (std::size_t i = SlotOf(block), n = 0; n < kSlots && held[i].block != nullptr;
       i = (i + 1) % kSlots, ++n) {
    if (held[i].block == block) {
      held[i].block = kRemoved;
      --blocksHeld;
      bytesHeld -= held[i].size;
      return;
    }
  }
}

bool Watching() { return armed && harnessDepth == 0; }

// Counts one allocation; false when it is the one to fail.
bool Allow() {
  if (!Watching()) return true;
  ++counted;
  if (counted == failAt) {
    failedOne = true;
    return false;
  }
  return true;
}

void* Allocate(std::size_t size) {
  if (!Allow()) return nullptr;
  void* block = __libc_malloc(size);
  if (block != nullptr && Watching()) Keep(block, size);
  return block;
}

void Release(void* block) {
  if (block == nullptr) return;
  if (armed) Forget(block);
  __libc_free(block);
}

void* AllocateAligned(std::size_t alignment, std::size_t size) {
  if (!Allow()) return nullptr;
  void* block = __libc_memalign(alignment, size);
  if (block != nullptr && Watching()) Keep(block, size);
  return block;
}

}  // namespace

void ArmAllocations(long failAtAllocation) {
  std::memset(held, 0, sizeof held);
  counted = 0;
  failedOne = false;
  blocksHeld = 0;
  bytesHeld = 0;
  failAt = failAtAllocation;
  armed = true;
}

AllocationWindow DisarmAllocations() {
  armed = false;
  return AllocationWindow{counted, failedOne, blocksHeld, bytesHeld};
}

HarnessScope::HarnessScope() { ++harnessDepth; }
HarnessScope::~HarnessScope() { --harnessDepth; }

}  // namespace reliability

using reliability::Allocate;
using reliability::AllocateAligned;
using reliability::Release;

extern "C" {

void* malloc(std::size_t size) { return Allocate(size); }
void free(void* block) { Release(block); }

void* calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  if (!reliability::Allow()) return nullptr;
  void* block = __libc_calloc(count, size);
  if (block != nullptr && reliability::Watching()) reliability::Keep(block, count * size);
  return block;
}

void* realloc(void* block, std::size_t size) {
  if (block == nullptr) return Allocate(size);
  if (size == 0) {
    Release(block);
    return nullptr;
  }
  if (!reliability::Allow()) return nullptr;  // the old block stays valid
  void* moved = __libc_realloc(block, size);
  if (moved != nullptr && reliability::armed) {
    reliability::Forget(block);
    if (reliability::Watching()) reliability::Keep(moved, size);
  }
  return moved;
}

void* memalign(std::size_t alignment, std::size_t size) { return AllocateAligned(alignment, size); }
void* aligned_alloc(std::size_t alignment, std::size_t size) { return AllocateAligned(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  void* block = AllocateAligned(alignment, size);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}

}  // extern "C"

void* operator new(std::size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  void* block = AllocateAligned(static_cast<std::size_t>(alignment), size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}
void* operator new[](std::size_t size, std::align_val_t alignment) { return operator new(size, alignment); }
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(static_cast<std::size_t>(alignment), size);
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
  return AllocateAligned(static_cast<std::size_t>(alignment), size);
}
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, std::size_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete(void* block, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { Release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { Release(block); }
