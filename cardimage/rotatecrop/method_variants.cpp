// The seven rotate-and-crop methods of rotate_crop.h, each running the
// form that method_variants.h chooses: a table of each method's forms, by
// variant, null where a form was not built.
#include "rotatecrop/method_variants.h"

#include "analysis/analysis_state.h"
#include "rotatecrop/plain/plain_methods.h"
#include "rotatecrop/rotate_crop.h"

namespace cardimage {

#if VELMORA_SIMD_FORMS
// The methods as each fast form's sources define them (simd/*_methods.cpp,
// compiled once per variant); only the bilinear methods have an AVX-512
// compilation.
#define VELMORA_DECLARE_METHODS                                                                              \
  int RotateCropBicubic24(const BitmapImage&, BitmapImage&, double, const unsigned char*,                    \
                          ResultDestination);                                                                \
  int RotateCropBicubic8(const BitmapImage&, BitmapImage&, double, const unsigned char*, ResultDestination); \
  int RotateCropBilinear24(const BitmapImage&, BitmapImage&, double, const unsigned char*,                   \
                           ResultDestination);                                                               \
  int RotateCropBilinear8(const BitmapImage&, BitmapImage&, double, const unsigned char*,                    \
                          ResultDestination);                                                                \
  int RotateCropNearest24(const BitmapImage&, BitmapImage&, double, const unsigned char*,                    \
                          ResultDestination);                                                                \
  int RotateCropNearest8(const BitmapImage&, BitmapImage&, double, const unsigned char*, ResultDestination); \
  int RotateCrop1Bit(const BitmapImage&, BitmapImage&, double, const unsigned char*, ResultDestination);
namespace sse2 {
VELMORA_DECLARE_METHODS
}  // namespace sse2
namespace avx2 {
VELMORA_DECLARE_METHODS
}  // namespace avx2
#undef VELMORA_DECLARE_METHODS
namespace avx512 {
int RotateCropBilinear24(const BitmapImage&, BitmapImage&, double, const unsigned char*, ResultDestination);
int RotateCropBilinear8(const BitmapImage&, BitmapImage&, double, const unsigned char*, ResultDestination);
}  // namespace avx512
#endif

namespace {

const int kVariants = 4;

// One method's forms, indexed by MethodVariant.
struct MethodForms {
  RotateCropMethod forms[kVariants];
};

// A method's fast forms that were built: SSE2, AVX2 and top, the one that
// serves the AVX-512 level.
#if VELMORA_SIMD_FORMS && VELMORA_HAS_AVX2_VARIANT
#define VELMORA_FAST_FORMS(method, top) sse2::method, avx2::method, top
#elif VELMORA_SIMD_FORMS
#define VELMORA_FAST_FORMS(method, top) sse2::method, nullptr, nullptr
#else
#define VELMORA_FAST_FORMS(method, top) nullptr, nullptr, nullptr
#endif
const MethodForms kBicubic24 = {
    {plain::RotateCropBicubic24, VELMORA_FAST_FORMS(RotateCropBicubic24, nullptr)}};
const MethodForms kBicubic8 = {{plain::RotateCropBicubic8, VELMORA_FAST_FORMS(RotateCropBicubic8, nullptr)}};
const MethodForms kBilinear24 = {
    {plain::RotateCropBilinear24, VELMORA_FAST_FORMS(RotateCropBilinear24, avx512::RotateCropBilinear24)}};
const MethodForms kBilinear8 = {
    {plain::RotateCropBilinear8, VELMORA_FAST_FORMS(RotateCropBilinear8, avx512::RotateCropBilinear8)}};
const MethodForms kNearest24 = {
    {plain::RotateCropNearest24, VELMORA_FAST_FORMS(RotateCropNearest24, nullptr)}};
const MethodForms kNearest8 = {{plain::RotateCropNearest8, VELMORA_FAST_FORMS(RotateCropNearest8, nullptr)}};
const MethodForms kOneBit = {{plain::RotateCrop1Bit, VELMORA_FAST_FORMS(RotateCrop1Bit, nullptr)}};
#undef VELMORA_FAST_FORMS

// True when the variant was built and the processor (the compiler's
// tests include the operating system's support for the registers) runs
// it: the AVX2 variant is compiled with -mavx2 -mbmi -mbmi2, the AVX-512
// one with -mavx512f -mavx512bw -mavx512vl on top.
bool MachineRuns(MethodVariant variant) {
  switch (variant) {
    case MethodVariant::kPlain:
      return true;
    case MethodVariant::kSse2:
      return VELMORA_SIMD_FORMS != 0;
    case MethodVariant::kAvx2:
#if VELMORA_SIMD_FORMS && VELMORA_HAS_AVX2_VARIANT
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
             __builtin_cpu_supports("bmi2");
#else
      return false;
#endif
    case MethodVariant::kAvx512:
#if VELMORA_SIMD_FORMS && VELMORA_HAS_AVX2_VARIANT
      return MachineRuns(MethodVariant::kAvx2) && __builtin_cpu_supports("avx512f") &&
             __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
#else
      return false;
#endif
  }
  return false;
}

// The best variant this machine runs, found once (a constant of the
// machine).
int BestAvailable() {
  static const int best = [] {
    int variant = static_cast<int>(MethodVariant::kAvx512);
    while (variant > 0 && !MachineRuns(static_cast<MethodVariant>(variant))) --variant;
    return variant;
  }();
  return best;
}

// The form of a method that runs: the one asked for (or the best one),
// or the best one below it that was built.
RotateCropMethod Running(const MethodForms& method) {
  const int asked = analysisState.switches.methodVariant;
  const int best = BestAvailable();
  int variant = asked >= 0 && asked < best ? asked : best;
  while (method.forms[variant] == nullptr) --variant;
  return method.forms[variant];
}

}  // namespace

bool MethodVariantAvailable(MethodVariant variant) { return static_cast<int>(variant) <= BestAvailable(); }

MethodVariant UseMethodVariant(MethodVariant variant) {
  const int before = analysisState.switches.methodVariant;
  analysisState.switches.methodVariant = static_cast<int>(variant);
  return static_cast<MethodVariant>(before >= 0 ? before : BestAvailable());
}

int RotateCropBicubic24(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor, ResultDestination destination) {
  return Running(kBicubic24)(bordered, result, theta, fillColor, destination);
}
int RotateCropBicubic8(const BitmapImage& bordered, BitmapImage& result, double theta,
                       const unsigned char* fillColor, ResultDestination destination) {
  return Running(kBicubic8)(bordered, result, theta, fillColor, destination);
}
int RotateCropBilinear24(const BitmapImage& bordered, BitmapImage& result, double theta,
                         const unsigned char* fillColor, ResultDestination destination) {
  return Running(kBilinear24)(bordered, result, theta, fillColor, destination);
}
int RotateCropBilinear8(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor, ResultDestination destination) {
  return Running(kBilinear8)(bordered, result, theta, fillColor, destination);
}
int RotateCropNearest24(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor, ResultDestination destination) {
  return Running(kNearest24)(bordered, result, theta, fillColor, destination);
}
int RotateCropNearest8(const BitmapImage& bordered, BitmapImage& result, double theta,
                       const unsigned char* fillColor, ResultDestination destination) {
  return Running(kNearest8)(bordered, result, theta, fillColor, destination);
}
int RotateCrop1Bit(const BitmapImage& bordered, BitmapImage& result, double theta,
                   const unsigned char* fillColor, ResultDestination destination) {
  return Running(kOneBit)(bordered, result, theta, fillColor, destination);
}

}  // namespace cardimage
