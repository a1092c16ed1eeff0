// The Carvell side of the target benchmarks (target_bench.h), built for
// each target: natively (bench_carvell_target, beside libCarvell.so) and
// for 32-bit Windows (bench_carvell_target.exe beside Carvell.dll, run
// under Wine). On each picture it measures
//   carvell/METHOD/PICTURE  the exported Carvell of the library it loads
//                           ("Carvell.dll" from its own folder), end to
//                           end: the snapshot file in the current folder
//   nofile/METHOD/PICTURE   the same pipeline (the library's own code,
//                           linked in) without the snapshot's file work
//   snapshot/PICTURE        the snapshot alone: its create, headers and
//                           pixels written, close and delete
//   bare/PICTURE            the floor of that: the same bytes in one write
//                           between a create and a close, and the delete,
//                           through the same platform calls
//   floor/PICTURE           the floor of any deskew and crop: every input
//                           byte read once and a nearest-neighbour warp of
//                           the card's size
//   analysis/PICTURE        the pipeline's four analysis stages alone
//   points/PICTURE          the floor of the rotate-and-crop traversal: every
//                           output pixel's source point in double precision
//                           with its tenths (point_floor.h), nothing sampled
//   wholepoints/PICTURE     the same for nearest neighbour's whole points
//   border/PICTURE          the rotate-and-crop stage's border copy alone
//                           (made and released, as the stage does)
//   fresh/PICTURE           the floor of that: a buffer of the border
//                           copy's size allocated, written once and freed
#include <stdint.h>
#include <stdlib.h>

#include <math.h>

#include <memory>

#include "Carvell.h"
#include "analysis/analysis_state.h"
#include "analysis/estimate_card_geometry.h"
#include "analysis/scan_side_edges.h"
#include "analysis/scan_top_bottom_edges.h"
#include "analysis/select_sides.h"
#include "image/bitmap_file_headers.h"
#include "pipeline/carvell_pipeline.h"
#include "pipeline/snapshot_file.h"
#include "platform/new_file.h"
#include "platform/platform.h"
#include "point_floor.h"
#include "rotatecrop/method_variants.h"
#include "rotatecrop/rotate_crop.h"
#include "target_bench.h"

namespace {

const char kFileName[] = "velmora-bench-file.bmp";

// Keeps the floor's work from being optimised away.
volatile uint32_t sink;

struct CallWork {
  const synthscan::SyntheticScan* scan;
  std::vector<uint8_t> buffer;
};

// The bytes of picture above the threshold: every byte read once.
uint32_t CountBright(const synthscan::SyntheticScan& scan) {
  uint32_t bright = 0;
  const int rowBytes = scan.width * scan.bitCount / 8;
  const size_t stride = static_cast<size_t>(scan.stride);
  const uint8_t* pixels = scan.pixels.data();
  for (int y = 0; y < scan.height; ++y) {
    const uint8_t* row = pixels + y * stride;
    for (int x = 0; x < rowBytes; ++x) bright += row[x] > bench::kThreshold;
  }
  return bright;
}

// The card's rectangle, turned back by the scan's angle about the
// picture's centre, sampled at whole source pixels into out (the card's
// size, rows of width * bytesPerPixel bytes), black off the picture: per
// output row the columns whose source lies inside the picture are found
// once, and stepped through in 16.16 fixed point with no test a pixel.
template <int kBytesPerPixel>
void NearestWarp(const synthscan::SyntheticScan& scan, const bench::ScanCase& c, double angleDegrees,
                 uint8_t* out) {
  const int W = c.cardWidth + 1, H = c.cardHeight + 1;
  const double turn = angleDegrees * 3.14159265358979 / 180.0;
  const double cosT = cos(turn), sinT = sin(turn);
  const double cx = (scan.width - 1) / 2.0, cy = (scan.height - 1) / 2.0;
  const int32_t stepX = static_cast<int32_t>(cosT * 65536.0), stepY = static_cast<int32_t>(sinT * 65536.0);
  const uint8_t* pixels = scan.pixels.data();
  const size_t stride = static_cast<size_t>(scan.stride);
  for (int y = 0; y < H; ++y) {
    const double dy = y - (H - 1) / 2.0;
    const double X0 = cx - (W - 1) / 2.0 * cosT - dy * sinT;
    const double Y0 = cy - (W - 1) / 2.0 * sinT + dy * cosT;
    // Columns x with 0 <= X0 + x cos < width - 1 and likewise for Y.
    double low = 0.0, high = W - 1.0;
    const double limits[2][3] = {{X0, cosT, scan.width - 1.0}, {Y0, sinT, scan.height - 1.0}};
    for (const auto& l : limits) {
      if (fabs(l[1]) < 1e-12) {
        if (l[0] < 0.0 || l[0] >= l[2]) high = -1.0;
        continue;
      }
      const double a = (0.0 - l[0]) / l[1], b = (l[2] - l[0]) / l[1];
      low = fmax(low, fmin(a, b));
      high = fmin(high, fmax(a, b));
    }
    const int first = high < low ? W : static_cast<int>(ceil(low));
    const int last = high < low ? W - 1 : static_cast<int>(floor(high));
    uint8_t* row = out + static_cast<size_t>(y) * W * kBytesPerPixel;
    memset(row, 0, static_cast<size_t>(W) * kBytesPerPixel);
    int32_t X = static_cast<int32_t>((X0 + first * cosT) * 65536.0);
    int32_t Y = static_cast<int32_t>((Y0 + first * sinT) * 65536.0);
    uint8_t* to = row + first * kBytesPerPixel;
    for (int x = first; x <= last; ++x, X += stepX, Y += stepY, to += kBytesPerPixel) {
      const uint8_t* from = pixels + static_cast<size_t>(Y >> 16) * stride + (X >> 16) * kBytesPerPixel;
      for (int k = 0; k < kBytesPerPixel; ++k) to[k] = from[k];
    }
  }
}

// The stages before the rotate-and-crop stage, and its border copy, each
// on its own: the shares of the pipeline's fixed work.
void AddParts(bench::TargetScan& t, std::vector<bench::Measurement>& out) {
  auto picture = std::make_shared<BitmapImage>(synthscan::ImageOf(t.scan));
  out.push_back({"analysis/" + t.picture, [] {},
                 [picture] {
                   using namespace cardimage;
                   analysisState.threshold = bench::kThreshold;
                   ResetAnalysisState(picture.get());
                   analysisState.scanWindow = ScanWindow{0, picture->width - 1, 0, picture->height - 1};
                   if (!(ScanSideEdges(*picture) && ScanTopBottomEdges(*picture) && SelectSides(*picture) &&
                         EstimateCardGeometry(*picture))) {
                     fprintf(stderr, "the analysis found no card\n");
                     exit(1);
                   }
                   ReleaseAnalysisState();
                 }});
  // The card's size, centre and turn as Carvell finds them in the scans.
  const bench::ScanCase c = t.scanCase;
  const double theta = -t.angle * 3.1415926 / 180.0 + 3.1415926;
  for (bool real : {true, false}) {
    out.push_back({std::string(real ? "points/" : "wholepoints/") + t.picture, [] {},
                   [c, theta, real] {
                     sink = bench::LocateEveryPoint(real, c.cardWidth + 1, c.cardHeight + 1, theta,
                                                    c.width / 2, c.height / 2, c.width, c.height);
                   }});
  }
  // As the stage makes and releases it.
  out.push_back({"border/" + t.picture, [] {},
                 [picture] {
                   BitmapImage bordered = {};
                   sink = static_cast<uint32_t>(cardimage::ExtendBorder(*picture, bordered));
                   free(bordered.rows);
                   free(bordered.pixels);
                 }});
  const int borderedStride = ((t.scan.width + 2 * cardimage::kBorderWidth) * t.scan.bitCount / 8 + 3) & ~3;
  const size_t borderedBytes =
      static_cast<size_t>(borderedStride) * (t.scan.height + 2 * cardimage::kBorderWidth) +
      cardimage::kPictureSlackBytes;
  out.push_back({"fresh/" + t.picture, [] {},
                 [borderedBytes] {
                   unsigned char* block = static_cast<unsigned char*>(malloc(borderedBytes));
                   if (block == nullptr) exit(1);
                   memset(block, 1, borderedBytes);
                   sink = block[borderedBytes / 2];
                   free(block);
                 }});
}

// The form of the rotate-and-crop methods that this machine runs.
const char* VariantName() {
  using cardimage::MethodVariant;
  if (cardimage::MethodVariantAvailable(MethodVariant::kAvx512)) return "AVX-512";
  if (cardimage::MethodVariantAvailable(MethodVariant::kAvx2)) return "AVX2";
  if (cardimage::MethodVariantAvailable(MethodVariant::kSse2)) return "SSE2";
  return "plain";
}

void AddCalls(const bench::TargetScan& t, CarvellFunction exported, std::vector<bench::Measurement>& out) {
  for (const bench::Method& m : bench::kMethods) {
    auto work = std::make_shared<CallWork>();
    work->scan = &t.scan;
    work->buffer.resize(t.scan.pixels.size());
    const int mode = m.mode;
    auto prepare = [work] { memcpy(work->buffer.data(), work->scan->pixels.data(), work->buffer.size()); };
    out.push_back({std::string("carvell/") + m.name + "/" + t.picture, prepare, [work, mode, exported] {
                     int width = work->scan->width, height = work->scan->height;
                     if (exported(work->buffer.data(), &width, &height, work->scan->bitCount, mode,
                                  bench::kThreshold) != 1) {
                       fprintf(stderr, "Carvell found no card\n");
                       exit(1);
                     }
                   }});
    out.push_back(
        {std::string("nofile/") + m.name + "/" + t.picture, prepare, [work, mode] {
           int width = work->scan->width, height = work->scan->height;
           cardimage::StoreCarvellThreshold(bench::kThreshold);
           if (cardimage::RunCarvell(work->buffer.data(), &width, &height, work->scan->bitCount, mode) != 1) {
             fprintf(stderr, "Carvell found no card\n");
             exit(1);
           }
         }});
  }
}

void AddFiles(bench::TargetScan& t, std::vector<bench::Measurement>& out) {
  auto picture = std::make_shared<BitmapImage>(synthscan::ImageOf(t.scan));
  out.push_back({"snapshot/" + t.picture, [] {},
                 [picture] {
                   cardimage::CreateSnapshotFile(*picture, kFileName);
                   cardimage::RemoveSnapshotFile(kFileName);
                 }});
  unsigned char headers[cardimage::kBitmapHeadersMaxBytes];
  const int headerBytes = cardimage::ComposeBitmapHeaders(*picture, headers);
  auto bytes = std::make_shared<std::vector<unsigned char>>(headers, headers + headerBytes);
  bytes->insert(bytes->end(), t.scan.pixels.begin(), t.scan.pixels.end());
  out.push_back({"bare/" + t.picture, [] {},
                 [bytes] {
                   const platform::FileHandle file = platform::CreateNewTemporaryFile(kFileName);
                   platform::WriteNewFile(file, bytes->data(), static_cast<uint32_t>(bytes->size()));
                   platform::CloseNewFile(file);
                   platform::DeleteFileByName(kFileName);
                 }});
}

void AddFloor(const bench::TargetScan& t, std::vector<bench::Measurement>& out) {
  const size_t bytes = static_cast<size_t>(t.scanCase.cardWidth + 1) * (t.scanCase.cardHeight + 1) * 3;
  auto result = std::make_shared<std::vector<uint8_t>>(bytes);
  const bench::TargetScan* scan = &t;
  out.push_back({"floor/" + t.picture, [] {},
                 [scan, result, bytes] {
                   sink = CountBright(scan->scan);
                   if (scan->scan.bitCount == 8) {
                     NearestWarp<1>(scan->scan, scan->scanCase, scan->angle, result->data());
                   } else {
                     NearestWarp<3>(scan->scan, scan->scanCase, scan->angle, result->data());
                   }
                   sink = sink + (*result)[bytes / 2];
                 }});
}

}  // namespace

int main() {
  const platform::LibraryHandle library = platform::LoadLibraryByName("Carvell.dll");
  void* symbol = library ? platform::FindLibrarySymbol(library, "Carvell") : nullptr;
  if (symbol == nullptr) {
    fprintf(stderr, "bench_carvell_target: cannot load Carvell from the program's folder\n");
    return 2;
  }
  const CarvellFunction exported = reinterpret_cast<CarvellFunction>(symbol);
  printf("note the rotate-and-crop methods run their %s form\n", VariantName());
  cardimage::SetSnapshotFilesEnabled(false);  // for the nofile calls; the library has its own switch
  std::vector<bench::TargetScan> scans = bench::MakeTargetScans();
  std::vector<bench::Measurement> measurements;
  for (bench::TargetScan& t : scans) {
    AddCalls(t, exported, measurements);
    AddFiles(t, measurements);
    AddFloor(t, measurements);
    AddParts(t, measurements);
  }
  return bench::ServeMeasurements(measurements);
}
