// Which form of the rotate-and-crop methods runs. The plain form
// (plain/) is built everywhere; on x86 with the fast forms (simd/, the
// default) the methods are compiled for SSE2, for AVX2, and the bilinear
// ones for AVX-512 too. By default each method runs the best form that
// was built and that the processor and the operating system support;
// tests, the fuzzer and benchmarks may ask for a lower one.
#pragma once

namespace cardimage {

// In order: each fast form needs the instructions of the one before it.
enum class MethodVariant { kPlain, kSse2, kAvx2, kAvx512 };

// True when the form was built and this machine can run it.
bool MethodVariantAvailable(MethodVariant variant);

// The methods run the form asked for from now on or, where it is not
// available or a method has no compilation of it, the next one below it
// that is (the plain form always is). Returns the form asked for before
// (the best one, when none was asked for). Not for use while a method
// runs on another thread.
MethodVariant UseMethodVariant(MethodVariant variant);

}  // namespace cardimage
