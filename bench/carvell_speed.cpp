// Carvell's speed beside what a user would pick instead. On synthetic
// scans of 1300 x 900 with a 1100 x 700 card and 2600 x 1800 with a
// 2200 x 1400 card, turned 0, +3 and -7 degrees, it measures:
//   Carvell/...        the exported Carvell, end to end, snapshot file included
//   CarvellNoFile/...  the same pipeline with the snapshot's file work left
//                      out (the pipeline's test seam)
//   OpenCV/...         threshold, external contours, the largest contour's
//                      minAreaRect and warpAffine into its size, with
//                      INTER_CUBIC, INTER_LINEAR or INTER_NEAREST, on one
//                      thread and on OpenCV's default threads
//   Memcpy/...         one copy of the picture: the floor
// for each method (bicubic, bilinear, nearest) and depth (8, 24 bits; 1
// bit without a comparison). At the end it prints each of Carvell's times
// as a ratio to OpenCV's on the same picture. The library starts no
// threads, so the one-thread figures are the ones to compare. Run it with
// --benchmark_repetitions=3 or more on a busy machine.
#include <benchmark/benchmark.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

#include "Carvell.h"
#include "carvell_scan_cases.h"
#include "pipeline/carvell_pipeline.h"
#include "pipeline/snapshot_file.h"
#include "synthetic_scan.h"

#ifdef VELMORA_BENCH_OPENCV
#include "opencv_deskew_crop.h"
#endif

namespace {

using bench::kAngles;
using bench::kMethods;
using bench::kScans;
using bench::kThreshold;
using bench::PictureName;
using bench::ScanCase;

// Scans are made once and shared by the benchmarks of one picture.
const synthscan::SyntheticScan& Scan(const ScanCase& c, int bitCount, double angle) {
  static std::map<std::string, synthscan::SyntheticScan> scans;
  const std::string key =
      std::to_string(c.width) + "/" + std::to_string(bitCount) + "/" + std::to_string(angle);
  auto found = scans.find(key);
  if (found == scans.end()) {
    found = scans
                .emplace(key, synthscan::MakeSyntheticScan(synthscan::CenteredCardRecipe(
                                  c.width, c.height, bitCount, c.cardWidth, c.cardHeight, angle, 7)))
                .first;
  }
  return found->second;
}

// Carvell works in place: each iteration starts from a fresh copy of the
// scan, made outside the timing.
void RunCarvell(benchmark::State& state, const synthscan::SyntheticScan* scan, int mode, bool withFile) {
  std::vector<uint8_t> buffer(scan->pixels.size());
  const bool before = cardimage::SetSnapshotFilesEnabled(true);
  for (auto _ : state) {
    state.PauseTiming();
    memcpy(buffer.data(), scan->pixels.data(), buffer.size());
    int width = scan->width, height = scan->height;
    state.ResumeTiming();
    int done;
    if (withFile) {
      done = Carvell(buffer.data(), &width, &height, scan->bitCount, mode, kThreshold);
    } else {
      cardimage::SetSnapshotFilesEnabled(false);
      cardimage::StoreCarvellThreshold(kThreshold);
      done = cardimage::RunCarvell(buffer.data(), &width, &height, scan->bitCount, mode);
      cardimage::SetSnapshotFilesEnabled(true);
    }
    if (done != 1) {
      state.SkipWithError("Carvell found no card");
      break;
    }
    benchmark::DoNotOptimize(buffer.data());
  }
  cardimage::SetSnapshotFilesEnabled(before);
}

void RunMemcpy(benchmark::State& state, const synthscan::SyntheticScan* scan) {
  std::vector<uint8_t> buffer(scan->pixels.size());
  for (auto _ : state) {
    memcpy(buffer.data(), scan->pixels.data(), buffer.size());
    benchmark::DoNotOptimize(buffer.data());
    benchmark::ClobberMemory();
  }
}

#ifdef VELMORA_BENCH_OPENCV
void RunOpenCv(benchmark::State& state, const synthscan::SyntheticScan* scan, int interpolation,
               int threads) {
  const int previousThreads = cv::getNumThreads();
  cv::setNumThreads(threads);
  const cv::Mat source =
      bench::OpenCvPicture(scan->width, scan->height, scan->bitCount, scan->pixels.data(), scan->stride);
  cv::Mat grey, binary, result;
  for (auto _ : state) {
    bench::OpenCvDeskewCrop(source, interpolation, grey, binary, result);
    benchmark::DoNotOptimize(result.data);
  }
  cv::setNumThreads(previousThreads);
}
#endif

// Collects every run and prints Carvell's times as ratios to OpenCV's: the
// fastest repetition of each, in CPU time for the single-thread figures
// (steady on a busy machine) and in wall time for OpenCV's own threads.
// Where only the aggregates are reported (--benchmark_report_aggregates_only),
// the medians of the repetitions stand in.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Iteration) {
        Keep(cpu_, run.run_name.str(), run.GetAdjustedCPUTime());
        Keep(real_, run.run_name.str(), run.GetAdjustedRealTime());
      } else if (run.aggregate_name == "median") {
        Keep(medianCpu_, run.run_name.str(), run.GetAdjustedCPUTime());
        Keep(medianReal_, run.run_name.str(), run.GetAdjustedRealTime());
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const bool medians = cpu_.empty();
    const std::map<std::string, double>& cpu = medians ? medianCpu_ : cpu_;
    const std::map<std::string, double>& real = medians ? medianReal_ : real_;
    printf("\nCarvell's time as a ratio to OpenCV's deskew-and-crop on the same picture\n");
    printf("(%s; ms of CPU time, the last-but-one column OpenCV's wall time on its threads)\n",
           medians ? "median of the repetitions" : "fastest repetition");
    printf("%-32s %9s %9s %9s %9s %9s\n", "method/picture", "Carvell", "/OpenCV 1", "/OpenCV n", "no file",
           "/OpenCV 1");
    for (const auto& entry : cpu) {
      const std::string& name = entry.first;
      if (name.compare(0, 8, "Carvell/") != 0) continue;
      const std::string key = name.substr(8);
      const double one = Find(cpu, "OpenCV/" + key + "/threads:1");
      const double many = Find(real, "OpenCV/" + key + "/threads:default");
      const double noFile = Find(cpu, "CarvellNoFile/" + key);
      printf("%-32s %9.3f %9.2f %9.2f %9.3f %9.2f\n", key.c_str(), entry.second, Ratio(entry.second, one),
             Ratio(Find(real, name), many), noFile, Ratio(noFile, one));
    }
    printf("(ratio -1: no comparison for that picture)\n");
  }

 private:
  static void Keep(std::map<std::string, double>& times, const std::string& name, double time) {
    auto it = times.find(name);
    if (it == times.end() || time < it->second) times[name] = time;
  }
  static double Find(const std::map<std::string, double>& times, const std::string& name) {
    auto it = times.find(name);
    return it == times.end() ? -1.0 : it->second;
  }
  static double Ratio(double a, double b) { return a > 0 && b > 0 ? a / b : -1.0; }

  std::map<std::string, double> cpu_;
  std::map<std::string, double> real_;
  std::map<std::string, double> medianCpu_;
  std::map<std::string, double> medianReal_;
};

void RegisterAll() {
  for (const ScanCase& c : kScans) {
    for (double angle : kAngles) {
      for (int bitCount : {8, 24, 1}) {
        const synthscan::SyntheticScan* scan = &Scan(c, bitCount, angle);
        const std::string picture = PictureName(c, bitCount, angle);
        benchmark::RegisterBenchmark(("Memcpy/" + picture).c_str(), RunMemcpy, scan)
            ->Unit(benchmark::kMillisecond);
        for (const auto& m : kMethods) {
          if (bitCount == 1 && m.mode != 2) continue;  // one method for 1 bit
          const std::string key = std::string(m.name) + "/" + picture;
          benchmark::RegisterBenchmark(("Carvell/" + key).c_str(), RunCarvell, scan, m.mode, true)
              ->Unit(benchmark::kMillisecond);
          benchmark::RegisterBenchmark(("CarvellNoFile/" + key).c_str(), RunCarvell, scan, m.mode, false)
              ->Unit(benchmark::kMillisecond);
#ifdef VELMORA_BENCH_OPENCV
          if (bitCount == 1) continue;
          benchmark::RegisterBenchmark(("OpenCV/" + key + "/threads:1").c_str(), RunOpenCv, scan,
                                       bench::OpenCvInterpolation(m.mode), 1)
              ->Unit(benchmark::kMillisecond);
          benchmark::RegisterBenchmark(("OpenCV/" + key + "/threads:default").c_str(), RunOpenCv, scan,
                                       bench::OpenCvInterpolation(m.mode), -1)
              ->Unit(benchmark::kMillisecond);
#endif
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RegisterAll();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
