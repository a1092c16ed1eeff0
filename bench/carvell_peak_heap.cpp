// Peak heap of one Carvell call, as a multiple of the input picture's
// bytes, for each method and depth on the speed benchmark's scans. The
// program replaces malloc and its relatives with counting wrappers around
// the C library's own functions (glibc), so every allocation of the call
// is seen: the analysis lists, the border copy, the result, the work
// arrays. Reported as counters; the times are only those of the calls.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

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

// Bytes in use above the level when counting started, and their peak.
std::atomic<bool> counting{false};
std::atomic<int64_t> inUse{0};
std::atomic<int64_t> peak{0};

void Count(void* block, int64_t sign) {
  if (block == nullptr || !counting.load(std::memory_order_relaxed)) return;
  const int64_t now = inUse.fetch_add(sign * static_cast<int64_t>(malloc_usable_size(block))) +
                      sign * static_cast<int64_t>(malloc_usable_size(block));
  int64_t before = peak.load();
  while (now > before && !peak.compare_exchange_weak(before, now)) {
  }
}

}  // namespace

extern "C" {
void* malloc(size_t size) {
  void* block = __libc_malloc(size);
  Count(block, 1);
  return block;
}
void* calloc(size_t count, size_t size) {
  void* block = __libc_calloc(count, size);
  Count(block, 1);
  return block;
}
void* realloc(void* block, size_t size) {
  Count(block, -1);
  void* moved = __libc_realloc(block, size);
  Count(moved != nullptr ? moved : block, 1);
  return moved;
}
void free(void* block) {
  Count(block, -1);
  __libc_free(block);
}
void* memalign(size_t alignment, size_t size) {
  void* block = __libc_memalign(alignment, size);
  Count(block, 1);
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
    inUse = 0;
    peak = 0;
    counting = true;
    state.ResumeTiming();
    const int done = Carvell(buffer.data(), &width, &height, bitCount, mode, kThreshold);
    state.PauseTiming();
    counting = false;
    if (done != 1) state.SkipWithError("Carvell found no card");
    worst = worst > peak ? worst : peak.load();
    state.ResumeTiming();
  }
  state.counters["peak_heap_MB"] = static_cast<double>(worst) / (1 << 20);
  state.counters["input_MB"] = static_cast<double>(scan.pixels.size()) / (1 << 20);
  state.counters["peak_per_input"] = static_cast<double>(worst) / static_cast<double>(scan.pixels.size());
}

void RegisterAll() {
  for (const ScanCase& c : kScans) {
    for (double angle : kAngles) {
      for (int bitCount : {8, 24, 1}) {
        for (const auto& m : kMethods) {
          if (bitCount == 1 && m.mode != 2) continue;
          const std::string name = "PeakHeap/" + (m.name + ("/" + bench::PictureName(c, bitCount, angle)));
          benchmark::RegisterBenchmark(name.c_str(), MeasurePeak, c, bitCount, angle, m.mode)
              ->Iterations(3)
              ->Unit(benchmark::kMillisecond);
        }
      }
    }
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
