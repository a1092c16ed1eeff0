// Which compilation of the rotate-and-crop methods runs (see
// vector_variant.h). By default the AVX2 variant wherever it was built and
// the processor and the operating system support it, the baseline
// elsewhere; tests and benchmarks may ask for either.
#pragma once

namespace cardimage {

enum class MethodVariant { kBaseline, kAvx2 };

// True when the variant was built and this machine can run it.
bool MethodVariantAvailable(MethodVariant variant);

// The variant the methods run from now on, when available (the baseline
// always is); returns the one they ran before. Not for use while a method
// runs on another thread.
MethodVariant UseMethodVariant(MethodVariant variant);

}  // namespace cardimage
