// The OpenCV side of the batch benchmark (scripts/bench-batch.sh): reads
// each picture file, runs OpenCV's deskew-and-crop (opencv_deskew_crop.h)
// and writes the result into a folder, the files shared out over a number
// of threads, and prints the wall time and the pictures a second.
//   bench_opencv_batch THREADS METHOD OUTPUT_FOLDER FILE...
// METHOD is 1 bicubic, 2 bilinear or 3 nearest, as Carvell's.
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "../opencv_deskew_crop.h"

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: bench_opencv_batch THREADS METHOD OUTPUT_FOLDER FILE...\n");
    return 2;
  }
  const int threads = atoi(argv[1]);
  const int interpolation = bench::OpenCvInterpolation(atoi(argv[2]));
  const std::string folder = argv[3];
  std::vector<std::string> files(argv + 4, argv + argc);
  std::atomic<int> failed{0};
  cv::setNumThreads(threads);
  const auto start = std::chrono::steady_clock::now();
  // One file an iteration; the calls inside run on the iteration's thread.
  cv::parallel_for_(cv::Range(0, static_cast<int>(files.size())), [&](const cv::Range& range) {
    cv::Mat grey, binary, result;
    for (int k = range.start; k < range.end; ++k) {
      const cv::Mat source = cv::imread(files[k], cv::IMREAD_UNCHANGED);
      if (source.empty()) {
        ++failed;
        continue;
      }
      bench::OpenCvDeskewCrop(source, interpolation, grey, binary, result);
      const std::string name = files[k].substr(files[k].find_last_of('/') + 1);
      if (result.empty() || !cv::imwrite(folder + "/" + name, result)) ++failed;
    }
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("%zu pictures in %.3f s on %d threads: %.1f pictures/s (%d failed)\n", files.size(), seconds,
         threads, files.size() / seconds, failed.load());
  return failed.load() == 0 ? 0 : 1;
}
