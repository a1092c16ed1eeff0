// Two or more builds of libCarvell.so side by side, for telling whether a
// change to the library made it faster:
//   bench_carvell_builds [benchmark flags] OLD/libCarvell.so NEW/libCarvell.so ...
// Each build is loaded on its own, and every iteration calls the exported
// Carvell of each build once on the same fresh copy of a synthetic scan,
// the builds' order reversed every other iteration. Calls of the builds
// thus alternate within one process, and a slow spell of a shared machine
// falls on all of them alike; separate runs of bench_carvell_speed can
// differ by more than a change gains. For each method, depth and picture
// it reports each build's mean time a call (build0_ms, build1_ms, ...) and
// each build's time as a ratio to the first one's (build1/0, ...). The
// snapshot file is written in the current directory; a directory in
// memory (such as /dev/shm) keeps its cost steady.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include <chrono>
#include <iterator>
#include <string>
#include <vector>

#include "carvell_scan_cases.h"
#include "synthetic_scan.h"

namespace {

typedef int (*CarvellFunction)(unsigned char* pixels, int* width, int* height, int bitCount, int mode,
                               int threshold);

void RunBuilds(benchmark::State& state, const std::vector<CarvellFunction>* builds,
               const synthscan::SyntheticScan* scan, int mode) {
  const size_t count = builds->size();
  std::vector<unsigned char> buffer(scan->pixels.size());
  std::vector<double> total(count, 0.0);  // ms
  bool reversed = false;
  for (auto _ : state) {
    double iteration = 0.0;
    for (size_t k = 0; k < count; ++k) {
      const size_t b = reversed ? count - 1 - k : k;
      memcpy(buffer.data(), scan->pixels.data(), buffer.size());
      int width = scan->width, height = scan->height;
      const auto start = std::chrono::steady_clock::now();
      const int done = (*builds)[b](buffer.data(), &width, &height, scan->bitCount, mode, bench::kThreshold);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      if (done != 1) {
        state.SkipWithError(("Carvell found no card in build " + std::to_string(b)).c_str());
        return;
      }
      total[b] += ms;
      iteration += ms;
    }
    reversed = !reversed;
    state.SetIterationTime(iteration / 1000.0);
  }
  for (size_t b = 0; b < count; ++b) {
    state.counters["build" + std::to_string(b) + "_ms"] =
        benchmark::Counter(total[b], benchmark::Counter::kAvgIterations);
    if (b > 0 && total[0] > 0.0) state.counters["build" + std::to_string(b) + "/0"] = total[b] / total[0];
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::vector<CarvellFunction> builds;
  for (int k = 1; k < argc; ++k) {
    void* library = dlopen(argv[k], RTLD_NOW | RTLD_LOCAL);
    void* carvell = library ? dlsym(library, "Carvell") : nullptr;
    if (!carvell) {
      fprintf(stderr, "bench_carvell_builds: %s: no Carvell to call (%s)\n", argv[k], dlerror());
      return 2;
    }
    builds.push_back(reinterpret_cast<CarvellFunction>(carvell));
    printf("build%d: %s\n", k - 1, argv[k]);
  }
  if (builds.size() < 2) {
    fprintf(stderr, "usage: bench_carvell_builds [benchmark flags] LIBRARY LIBRARY...\n");
    return 2;
  }
  std::vector<synthscan::SyntheticScan> scans;
  // The benchmarks keep pointers to the scans, so the vector never grows.
  scans.reserve(std::size(bench::kScans) * std::size(bench::kAngles) * 3);
  for (const bench::ScanCase& c : bench::kScans) {
    for (double angle : bench::kAngles) {
      for (int bitCount : {8, 24, 1}) {
        scans.push_back(synthscan::MakeSyntheticScan(
            synthscan::CenteredCardRecipe(c.width, c.height, bitCount, c.cardWidth, c.cardHeight, angle, 7)));
        const std::string picture = bench::PictureName(c, bitCount, angle);
        for (const bench::Method& m : bench::kMethods) {
          if (bitCount == 1 && m.mode != 2) continue;  // one method for 1 bit
          benchmark::RegisterBenchmark((m.name + ("/" + picture)).c_str(), RunBuilds, &builds, &scans.back(),
                                       m.mode)
              ->UseManualTime()
              ->Unit(benchmark::kMillisecond);
        }
      }
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
