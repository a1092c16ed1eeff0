// Scalio's two-thirds area averaging beside OpenCV's cv::resize with
// INTER_AREA, single thread, on a 1650 x 1050 grey scan (the unit's size
// class). Both run in this one program so the figures compare directly.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Scalio.h"

#ifdef VELMORA_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

// Both sides divide by 3, so two thirds comes out exact: 1100 x 700.
constexpr int kSourceWidth = 1650;
constexpr int kSourceHeight = 1050;

// record.pixels points into this object's own vector, so a copy's record would still point at the
// original's buffer.
struct GreyPicture {
  BitmapImage record{};
  std::vector<unsigned char> pixels;

  GreyPicture(int width, int height, int bitCount = 8) {
    record.width = width;
    record.height = height;
    record.bitCount = bitCount;
    // Rows are padded to a multiple of 4 bytes: 1651 grey pixels take 1652 bytes, and 1650 pixels
    // at 24 bits take 4950, padded to 4952.
    record.stride = (width * (bitCount / 8) + 3) & ~3;
    record.imageSize = record.stride * height;
    pixels.resize(record.imageSize);
    // The fixed seed gives pictures of one size the same bytes in every run. The top byte is used
    // because the low bits of such a generator repeat after short periods.
    std::uint32_t seed = 12345;
    for (unsigned char& p : pixels) {
      seed = seed * 1664525u + 1013904223u;
      p = static_cast<unsigned char>(seed >> 24);
    }
    // Taken only after the resize, which allocates the buffer.
    record.pixels = pixels.data();
  }
};

void ScaleTwoThirds(benchmark::State& state, int sourceWidth, int sourceHeight, int bitCount) {
  GreyPicture source(sourceWidth, sourceHeight, bitCount);
  // Integer division drops the remainder, so 1651 x 1051 also gives 1100 x 700 and the general
  // case writes as many pixels as the exact one.
  GreyPicture destination(sourceWidth * 2 / 3, sourceHeight * 2 / 3, bitCount);
  for (auto _ : state) {
    if (ScalioFileMode(&source.record, &destination.record, 1) != 1) {
      // SkipWithError does not leave the loop by itself, hence the break.
      state.SkipWithError("ScalioFileMode failed");
      break;
    }
    benchmark::DoNotOptimize(destination.pixels.data());
  }
}

void BM_ScalioTwoThirds8Bit(benchmark::State& state) {
  ScaleTwoThirds(state, kSourceWidth, kSourceHeight, 8);
}
BENCHMARK(BM_ScalioTwoThirds8Bit)->Unit(benchmark::kMicrosecond);

// A width that is no multiple of 3 takes the general exact scaler.
void BM_ScalioTwoThirds8BitGeneral(benchmark::State& state) {
  ScaleTwoThirds(state, kSourceWidth + 1, kSourceHeight + 1, 8);
}
BENCHMARK(BM_ScalioTwoThirds8BitGeneral)->Unit(benchmark::kMicrosecond);

void BM_ScalioTwoThirds24Bit(benchmark::State& state) {
  ScaleTwoThirds(state, kSourceWidth, kSourceHeight, 24);
}
BENCHMARK(BM_ScalioTwoThirds24Bit)->Unit(benchmark::kMicrosecond);

#ifdef VELMORA_BENCH_OPENCV
void OpenCvTwoThirds(benchmark::State& state, int sourceWidth, int sourceHeight) {
  cv::setNumThreads(1);
  GreyPicture source(sourceWidth, sourceHeight);
  // The Mat wraps the buffer without copying it, so source must outlive it; the stride tells it
  // about the row padding.
  cv::Mat in(sourceHeight, sourceWidth, CV_8UC1, source.pixels.data(), source.record.stride);
  // The first resize allocates out; later passes reuse it because size and type stay the same.
  cv::Mat out;
  for (auto _ : state) {
    cv::resize(in, out, cv::Size(sourceWidth * 2 / 3, sourceHeight * 2 / 3), 0, 0, cv::INTER_AREA);
    benchmark::DoNotOptimize(out.data);
  }
}

void BM_OpenCvAreaTwoThirds8Bit(benchmark::State& state) {
  OpenCvTwoThirds(state, kSourceWidth, kSourceHeight);
}
BENCHMARK(BM_OpenCvAreaTwoThirds8Bit)->Unit(benchmark::kMicrosecond);

void BM_OpenCvAreaTwoThirds8BitGeneral(benchmark::State& state) {
  OpenCvTwoThirds(state, kSourceWidth + 1, kSourceHeight + 1);
}
BENCHMARK(BM_OpenCvAreaTwoThirds8BitGeneral)->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
BENCHMARK_MAIN();
