// Peak heap of one Carvell call, as a multiple of the input picture's
// bytes, for each method and depth on the speed benchmark's scans. The
// program replaces malloc and its relatives with counting wrappers around
// the C library's own functions (glibc), so every allocation of the call
// is seen: the analysis lists, the border copy, the result, the work
// arrays, and the block the library keeps between calls (the last border
// copy's) whether this call or an earlier one allocated it. Reported as
// counters; the times are only those of the calls.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "Carvell.h"
#include "carvell_scan_cases.h"
#include "synthetic_scan.h"

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

// The library's blocks: those allocated while counting, until they are
// freed (also between calls: the border copy's block kept for the next
// call, rotatecrop/border_memory.h), in a table that allocates nothing.
// inUse is their bytes, peak the most of it during the counted call.
std::atomic<bool> counting{false};
int64_t inUse = 0;
int64_t peak = 0;
const size_t kSlots = size_t{1} << 14;
struct Slot {
  void* block;
  int64_t bytes;
};
Slot slots[kSlots];

size_t SlotOf(void* block) { return (reinterpret_cast<uintptr_t>(block) >> 4) * 2654435761u % kSlots; }

void Track(void* block) {
  if (block == nullptr || !counting.load(std::memory_order_relaxed)) return;
  size_t k = SlotOf(block);
  while (slots[k].block != nullptr) k = (k + 1) % kSlots;
  slots[k] = Slot{block, static_cast<int64_t>(malloc_usable_size(block))};
  inUse += slots[k].bytes;
  peak = inUse > peak ? inUse : peak;
}

// Removes block from the table (re-placing the entries after it that its
// slot may have pushed on).
void Untrack(void* block) {
  if (block == nullptr) return;
  size_t k = SlotOf(block);
  while (slots[k].block != nullptr && slots[k].block != block) k = (k + 1) % kSlots;
  if (slots[k].block == nullptr) return;
  inUse -= slots[k].bytes;
  slots[k] = Slot{nullptr, 0};
  for (size_t next = (k + 1) % kSlots; slots[next].block != nullptr; next = (next + 1) % kSlots) {
    const Slot moved = slots[next];
    slots[next] = Slot{nullptr, 0};
    size_t to = SlotOf(moved.block);
    while (slots[to].block != nullptr) to = (to + 1) % kSlots;
    slots[to] = moved;
  }
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  Track(block);
  return block;
}
void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  Track(block);
  return block;
}
void* realloc(void* block, size_t size) {
  Untrack(block);
  void* moved = __libc_realloc(block, size);
  Track(moved != nullptr ? moved : block);
  return moved;
}
void free(void* block) {
  Untrack(block);
  __libc_free(block);
}
void* memalign(size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
  Track(block);
  return block;
}
void* aligned_alloc(size_t alignment, size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, size_t alignment, size_t size) {
  void* block = memalign(alignment, size);
  if (block == nullptr) return 12;  // ENOMEM
  *out = block;
  return 0;
}
}

namespace {

using bench::kAngles;
using bench::kMethods;
using bench::kScans;
using bench::kThreshold;
using bench::ScanCase;

void MeasurePeak(benchmark::State& state, ScanCase c, int bitCount, double angle, int mode) {
  const synthscan::SyntheticScan scan = synthscan::MakeSyntheticScan(
      synthscan::CenteredCardRecipe(c.width, c.height, bitCount, c.cardWidth, c.cardHeight, angle, 7));
  std::vector<uint8_t> buffer(scan.pixels.size());
  int64_t worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(buffer.data(), scan.pixels.data(), buffer.size());
    int width = scan.width, height = scan.height;
    peak = inUse;  // what the library kept from the calls before
    counting = true;
    state.ResumeTiming();
    const int done = Carvell(buffer.data(), &width, &height, bitCount, mode, kThreshold);
    state.PauseTiming();
    counting = false;
    if (done != 1) state.SkipWithError("Carvell found no card");
    worst = worst > peak ? worst : peak;
    state.ResumeTiming();
  }
  state.counters["peak_heap_MB"] = static_cast<double>(worst) / (1 << 20);
  state.counters["input_MB"] = static_cast<double>(scan.pixels.size()) / (1 << 20);
  state.counters["peak_per_input"] = static_cast<double>(worst) / static_cast<double>(scan.pixels.size());
}

// In the order of the pictures' sizes, smallest first, so that the block
// kept from the benchmarks before is never larger than a picture's own.
void RegisterAll() {
  struct Entry {
    int64_t bytes;
    std::string name;
    ScanCase c;
    int bitCount;
    double angle;
    int mode;
  };
  std::vector<Entry> entries;
  for (const ScanCase& c : kScans) {
    for (double angle : kAngles) {
      for (int bitCount : {8, 24, 1}) {
        for (const auto& m : kMethods) {
          if (bitCount == 1 && m.mode != 2) continue;
          const int64_t bytes = static_cast<int64_t>(c.width) * c.height * bitCount;
          entries.push_back({bytes, "PeakHeap/" + (m.name + ("/" + bench::PictureName(c, bitCount, angle))),
                             c, bitCount, angle, m.mode});
        }
      }
    }
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.bytes < b.bytes; });
  for (const Entry& e : entries) {
    benchmark::RegisterBenchmark(e.name.c_str(), MeasurePeak, e.c, e.bitCount, e.angle, e.mode)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
