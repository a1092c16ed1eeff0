// The seven rotate-and-crop methods in the plain form: the plain
// traversal with each plain sampler. method_variants.cpp runs them in the
// portable build, and wherever the plain form is asked for.
#include "rotatecrop/plain/plain_methods.h"
#include "rotatecrop/plain/bicubic_sampler.h"
#include "rotatecrop/plain/bilinear_sampler.h"
#include "rotatecrop/plain/nearest_sampler.h"
#include "rotatecrop/plain/one_bit_sampler.h"
#include "rotatecrop/plain/plain_traversal.h"

namespace cardimage {
namespace plain {
namespace {

// Each method below picks a sampler type, and Run hands that sampler's description to the one
// traversal they share, returning its result code unchanged. Nothing is kept between calls here.
template <class Sampler>
int Run(const BitmapImage& bordered, BitmapImage& result, double theta, const unsigned char* fillColor,
        ResultDestination destination) {
  // Evaluated at compile time, once per sampler type, so SamplingOf must stay usable in a constant
  // expression. Static storage keeps the description alive for the whole program.
  static constexpr Sampling kSampling = SamplingOf<Sampler>();
  return RunPlainTraversal(bordered, result, theta, fillColor, destination, kSampling);
}

}  // namespace

// The seven functions fill entry 0 of the form tables in method_variants.cpp, where Running's
// downward search ends, so each must exist in every build.
int RotateCropBicubic24(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor, ResultDestination destination) {
  // Three bytes a pixel: channel 2 of pixel 5 goes to row byte 5 * 3 + 2 = 17.
  return Run<BicubicSampler<3>>(bordered, result, theta, fillColor, destination);
}
int RotateCropBicubic8(const BitmapImage& bordered, BitmapImage& result, double theta,
                       const unsigned char* fillColor, ResultDestination destination) {
  // The byte is interpolated as a number, so palette indices give sensible results only where
  // neighbouring indices mean neighbouring shades.
  return Run<BicubicSampler<1>>(bordered, result, theta, fillColor, destination);
}
int RotateCropBilinear24(const BitmapImage& bordered, BitmapImage& result, double theta,
                         const unsigned char* fillColor, ResultDestination destination) {
  return Run<BilinearSampler<3>>(bordered, result, theta, fillColor, destination);
}
int RotateCropBilinear8(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor, ResultDestination destination) {
  return Run<BilinearSampler<1>>(bordered, result, theta, fillColor, destination);
}
int RotateCropNearest24(const BitmapImage& bordered, BitmapImage& result, double theta,
                        const unsigned char* fillColor, ResultDestination destination) {
  return Run<NearestSampler<3>>(bordered, result, theta, fillColor, destination);
}
int RotateCropNearest8(const BitmapImage& bordered, BitmapImage& result, double theta,
                       const unsigned char* fillColor, ResultDestination destination) {
  // Bytes are copied, never blended, so palette indices in any order survive.
  return Run<NearestSampler<1>>(bordered, result, theta, fillColor, destination);
}
int RotateCrop1Bit(const BitmapImage& bordered, BitmapImage& result, double theta,
                   const unsigned char* fillColor, ResultDestination destination) {
  // Pixel 10 changes only the bit under kPixelMask[2] in row byte 1.
  return Run<OneBitSampler>(bordered, result, theta, fillColor, destination);
}

}  // namespace plain
}  // namespace cardimage
