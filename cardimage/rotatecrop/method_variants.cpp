// The seven rotate-and-crop methods of rotate_crop.h, each running the
// variant that this machine supports (vector_variant.h).
#include "rotatecrop/method_variants.h"

#include <atomic>

#include "rotatecrop/rotate_crop.h"

namespace cardimage {

// The methods as each variant's sources define them.
#define VELMORA_DECLARE_METHODS                                                                              \
  int RotateCropBicubic24(const BitmapImage&, BitmapImage&, double, const unsigned char*);                  \
  int RotateCropBicubic8(const BitmapImage&, BitmapImage&, double, const unsigned char*);                   \
  int RotateCropBilinear24(const BitmapImage&, BitmapImage&, double, const unsigned char*);                 \
  int RotateCropBilinear8(const BitmapImage&, BitmapImage&, double, const unsigned char*);                  \
  int RotateCropNearest24(const BitmapImage&, BitmapImage&, double, const unsigned char*);                  \
  int RotateCropNearest8(const BitmapImage&, BitmapImage&, double, const unsigned char*);                   \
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

namespace {

// The flags the AVX2 variant is compiled with: -mavx2 -mbmi -mbmi2. The
// compiler's test includes the operating system's support for the AVX
// registers.
bool MachineRunsAvx2() {
#if VELMORA_HAS_AVX2_VARIANT
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
#else
  return false;
#endif
}

bool Avx2Available() {
  static const bool available = MachineRunsAvx2();
  return available;
}

// The variant asked for, as MethodVariant; the AVX2 one until asked
// otherwise (it runs only where available).
std::atomic<int> requested{static_cast<int>(MethodVariant::kAvx2)};

bool RunAvx2() {
  return requested.load(std::memory_order_relaxed) == static_cast<int>(MethodVariant::kAvx2) && Avx2Available();
}

}  // namespace

bool MethodVariantAvailable(MethodVariant variant) {
  return variant == MethodVariant::kBaseline || Avx2Available();
}

MethodVariant UseMethodVariant(MethodVariant variant) {
  const MethodVariant before = RunAvx2() ? MethodVariant::kAvx2 : MethodVariant::kBaseline;
  requested.store(static_cast<int>(variant), std::memory_order_relaxed);
  return before;
}

#if VELMORA_HAS_AVX2_VARIANT
#define VELMORA_DISPATCH(method)                                                                               \
  int method(const BitmapImage& bordered, BitmapImage& result, double theta, const unsigned char* fillColor) { \
    return RunAvx2() ? avx2::method(bordered, result, theta, fillColor)                                       \
                     : baseline::method(bordered, result, theta, fillColor);                                  \
  }
#else
#define VELMORA_DISPATCH(method)                                                                               \
  int method(const BitmapImage& bordered, BitmapImage& result, double theta, const unsigned char* fillColor) { \
    return baseline::method(bordered, result, theta, fillColor);                                              \
  }
#endif

VELMORA_DISPATCH(RotateCropBicubic24)
VELMORA_DISPATCH(RotateCropBicubic8)
VELMORA_DISPATCH(RotateCropBilinear24)
VELMORA_DISPATCH(RotateCropBilinear8)
VELMORA_DISPATCH(RotateCropNearest24)
VELMORA_DISPATCH(RotateCropNearest8)
VELMORA_DISPATCH(RotateCrop1Bit)
#undef VELMORA_DISPATCH

}  // namespace cardimage
