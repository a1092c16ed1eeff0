// The seven rotate-and-crop methods of rotate_crop.h, each running the
// variant that this machine supports (vector_variant.h).
#include "rotatecrop/method_variants.h"

#include <atomic>

#include "rotatecrop/rotate_crop.h"

namespace cardimage {

// The methods as each variant's sources define them.
#define VELMORA_DECLARE_METHODS                                                             \
  int RotateCropBicubic24(const BitmapImage&, BitmapImage&, double, const unsigned char*);  \
  int RotateCropBicubic8(const BitmapImage&, BitmapImage&, double, const unsigned char*);   \
  int RotateCropBilinear24(const BitmapImage&, BitmapImage&, double, const unsigned char*); \
  int RotateCropBilinear8(const BitmapImage&, BitmapImage&, double, const unsigned char*);  \
  int RotateCropNearest24(const BitmapImage&, BitmapImage&, double, const unsigned char*);  \
  int RotateCropNearest8(const BitmapImage&, BitmapImage&, double, const unsigned char*);   \
  int RotateCrop1Bit(const BitmapImage&, BitmapImage&, double, const unsigned char*);
namespace baseline {
VELMORA_DECLARE_METHODS
}  // namespace baseline
#if VELMORA_HAS_AVX2_VARIANT
namespace avx2 {
VELMORA_DECLARE_METHODS
}  // namespace avx2
#endif
#undef VELMORA_DECLARE_METHODS
#if VELMORA_HAS_AVX512_VARIANT
// Only the bilinear methods: their blends are lane selections (phases 0 and
// 10, the band 222 .. 229, the fill colour) that AVX-512's mask registers
// take at fewer instructions, 7 to 10 % of a call. The other methods came
// out no faster for it (nearest a little slower), and keep AVX2.
namespace avx512 {
int RotateCropBilinear24(const BitmapImage&, BitmapImage&, double, const unsigned char*);
int RotateCropBilinear8(const BitmapImage&, BitmapImage&, double, const unsigned char*);
}  // namespace avx512
#endif

namespace {

// The AVX2 variant is compiled with -mavx2 -mbmi -mbmi2, the AVX-512 one
// with -mavx512f -mavx512bw -mavx512vl on top. The compiler's tests
// include the operating system's support for the registers.
bool MachineRuns(MethodVariant variant) {
  switch (variant) {
    case MethodVariant::kBaseline:
      return true;
    case MethodVariant::kAvx2:
#if VELMORA_HAS_AVX2_VARIANT
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
             __builtin_cpu_supports("bmi2");
#else
      return false;
#endif
    case MethodVariant::kAvx512:
#if VELMORA_HAS_AVX512_VARIANT
      return MachineRuns(MethodVariant::kAvx2) && __builtin_cpu_supports("avx512f") &&
             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
#else
      return false;
#endif
  }
  return false;
}

// The best variant this machine runs, found once.
MethodVariant BestAvailable() {
  static const MethodVariant best = MachineRuns(MethodVariant::kAvx512) ? MethodVariant::kAvx512
                                    : MachineRuns(MethodVariant::kAvx2) ? MethodVariant::kAvx2
                                                                        : MethodVariant::kBaseline;
  return best;
}

// The variant asked for; the best one until asked otherwise.
std::atomic<int> requested{static_cast<int>(MethodVariant::kAvx512)};

// The variant that runs: the one asked for, or the best one below it.
MethodVariant Running() {
  const int asked = requested.load(std::memory_order_relaxed);
  const int best = static_cast<int>(BestAvailable());
  return static_cast<MethodVariant>(asked < best ? asked : best);
}

}  // namespace

bool MethodVariantAvailable(MethodVariant variant) {
  return static_cast<int>(variant) <= static_cast<int>(BestAvailable());
}

MethodVariant UseMethodVariant(MethodVariant variant) {
  return static_cast<MethodVariant>(requested.exchange(static_cast<int>(variant), std::memory_order_relaxed));
}

// Each method runs the compilation of the variant that runs; top is the
// one that serves the AVX-512 level (avx2 for the methods that have no
// AVX-512 compilation). Running() never gives a variant that was not built.
#if VELMORA_HAS_AVX2_VARIANT
#define VELMORA_DISPATCH(method, top)                                                              \
  int method(const BitmapImage& bordered, BitmapImage& result, double theta,                       \
             const unsigned char* fillColor) {                                                     \
    const MethodVariant running = Running();                                                       \
    if (running == MethodVariant::kAvx512) return top::method(bordered, result, theta, fillColor); \
    if (running == MethodVariant::kAvx2) return avx2::method(bordered, result, theta, fillColor);  \
    return baseline::method(bordered, result, theta, fillColor);                                   \
  }
#else
#define VELMORA_DISPATCH(method, top)                                        \
  int method(const BitmapImage& bordered, BitmapImage& result, double theta, \
             const unsigned char* fillColor) {                               \
    return baseline::method(bordered, result, theta, fillColor);             \
  }
#endif
#if VELMORA_HAS_AVX512_VARIANT
#define VELMORA_BILINEAR_TOP avx512
#else
#define VELMORA_BILINEAR_TOP avx2
#endif

VELMORA_DISPATCH(RotateCropBicubic24, avx2)
VELMORA_DISPATCH(RotateCropBicubic8, avx2)
VELMORA_DISPATCH(RotateCropBilinear24, VELMORA_BILINEAR_TOP)
VELMORA_DISPATCH(RotateCropBilinear8, VELMORA_BILINEAR_TOP)
VELMORA_DISPATCH(RotateCropNearest24, avx2)
VELMORA_DISPATCH(RotateCropNearest8, avx2)
VELMORA_DISPATCH(RotateCrop1Bit, avx2)
#undef VELMORA_DISPATCH
#undef VELMORA_BILINEAR_TOP

}  // namespace cardimage
