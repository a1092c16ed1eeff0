// The OpenCV side of the target benchmarks (target_bench.h): OpenCV's
// deskew-and-crop (opencv_deskew_crop.h) on one thread on each picture and
// method, measurements "opencv/METHOD/PICTURE". Built by CMake against the
// 64-bit OpenCV (bench_opencv_target) and by scripts/bench-targets.sh
// against Debian's i386 OpenCV (-m32 -msse2 -mfpmath=sse), the peer of
// the 32-bit Windows DLL.
#include <memory>

#include "../opencv_deskew_crop.h"
#include "target_bench.h"

namespace {

struct OpenCvWork {
  cv::Mat source, grey, binary, result;
};

}  // namespace

int main() {
  cv::setNumThreads(1);
  std::vector<bench::TargetScan> scans = bench::MakeTargetScans();
  std::vector<bench::Measurement> measurements;
  for (const bench::TargetScan& t : scans) {
    const synthscan::SyntheticScan& s = t.scan;
    for (const bench::Method& m : bench::kMethods) {
      auto work = std::make_shared<OpenCvWork>();
      work->source = bench::OpenCvPicture(s.width, s.height, s.bitCount, s.pixels.data(), s.stride);
      const int interpolation = bench::OpenCvInterpolation(m.mode);
      measurements.push_back({std::string("opencv/") + m.name + "/" + t.picture, [] {},
                              [work, interpolation] {
                                bench::OpenCvDeskewCrop(work->source, interpolation, work->grey, work->binary,
                                                        work->result);
                              }});
    }
  }
  return bench::ServeMeasurements(measurements);
}
