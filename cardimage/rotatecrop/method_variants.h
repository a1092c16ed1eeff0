// Which compilation of the rotate-and-crop methods runs (see
// vector_variant.h). By default the best one that was built and that the
// processor and the operating system support: the AVX-512 variant for the
// bilinear methods (the only ones compiled for it), the AVX2 variant for
// the others, the baseline elsewhere. Tests and benchmarks may ask for a
// lower one.
#pragma once

namespace cardimage {

// In order: each variant needs the instructions of the one before it.
enum class MethodVariant { kBaseline, kAvx2, kAvx512 };

// True when the variant was built and this machine can run it.
bool MethodVariantAvailable(MethodVariant variant);

// The methods run the variant asked for from now on or, where it is not
// available or a method has no compilation of it, the next one below it
// that is (the baseline always is). Returns the variant asked for before.
// Not for use while a method runs on another thread.
MethodVariant UseMethodVariant(MethodVariant variant);

}  // namespace cardimage
