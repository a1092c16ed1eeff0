// Frames (see card_frame.h).
#include "scan/card_frame.h"

#include <algorithm>
#include <cstring>

#include "binding/image_libraries.h"
#include "scan/library_call.h"
#include "state/device_state.h"

namespace velmora_sane {
namespace {

// Used only to estimate a size before a picture exists; a frame's real size comes from the
// picture.
constexpr double kCardWidthInches = 85.60 / 25.4;  // ID-1
constexpr double kCardHeightInches = 53.98 / 25.4;
constexpr int kGreyDepth = 8;

// At 8 bits a grey pixel is one byte, so a line has as many bytes as pixels. Frontends receive
// rows without padding, whatever stride the frame has in memory.
SANE_Parameters GreyParameters(int width, int height) {
  SANE_Parameters parameters{};
  parameters.format = SANE_FRAME_GRAY;
  parameters.last_frame = SANE_TRUE;  // each side is an image of its own
  parameters.bytes_per_line = width;
  parameters.pixels_per_line = width;
  parameters.lines = height;
  parameters.depth = kGreyDepth;
  return parameters;
}

// Prepares the side in place as the library's picture operation does,
// with Carvell's own reason when it finds no card.
ScanOutcome PrepareSide(device::ReceivedPicture* side, const CardSettings& settings, int* width,
                        int* height) {
  // width and height go in as the received size and come out as the prepared one. The pixels are
  // overwritten, with side->capacity passed along as the size of the buffer.
  LibraryCall call;
  const device::ImageLibraryBinding& bound = device::deviceState.imageLibraries;
  const device::ImageLibraryCalls calls{bound.scalioFileMode, bound.carvell, bound.carvellGetLastError};
  if (device::PreparePictureWithMethod(side->pixels, side->capacity, width, height, settings.threshold,
                                       settings.method, calls)) {
    return ScanOutcome::Done();
  }
  call.LogFailure("preparing a side failed");
  return ScanOutcome::Failed(ScanStep::kPreparation, call.Code());
}

}  // namespace

// The frame borrows the side's pixels, so the side must outlive it. With deskew on, call this once
// per side: the pixels are changed in place while side->width and side->height keep the received
// size. After a failure the frame stays empty.
ScanOutcome MakeCardFrame(device::ReceivedPicture* side, const CardSettings& settings, CardFrame* frame) {
  *frame = CardFrame{};
  int width = side->width;
  int height = side->height;
  if (settings.deskew) {
    const ScanOutcome prepared = PrepareSide(side, settings, &width, &height);
    if (prepared.end != ScanEnd::kDone) return prepared;
  }
  frame->rows = side->pixels;
  frame->width = width;
  frame->height = height;
  // Prepared rows are spaced by the library's PictureStride; rows as received follow each other
  // directly, so their stride is the width.
  frame->stride = settings.deskew ? static_cast<std::size_t>(device::PictureStride(width))
                                  : static_cast<std::size_t>(width);
  return ScanOutcome::Done();
}

// offset counts bytes of the picture without row padding. With a width of 1122, offset 1120 and
// count 10, the first pass copies 2 bytes from the end of row 0 and the second 8 from the start of
// row 1. The width must not be 0, as it divides, and the range must lie within width * height.
void CopyFrameBytes(const CardFrame& frame, std::uint64_t offset, unsigned char* out, std::size_t count) {
  const std::uint64_t width = static_cast<std::uint64_t>(frame.width);
  while (count > 0) {
    const std::uint64_t row = offset / width;
    const std::uint64_t column = offset % width;
    // Never crosses the end of a row, so padding between width and stride is not copied.
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(width - column, count));
    std::memcpy(out, frame.rows + row * frame.stride + column, take);
    out += take;
    offset += take;
    count -= take;
  }
}

SANE_Parameters FrameParameters(const CardFrame& frame) { return GreyParameters(frame.width, frame.height); }

// Adding 0.5 rounds to the nearest pixel: 500 dpi gives 1685 x 1063, and 333 dpi gives 1122 x 708.
SANE_Parameters EstimatedParameters(int dotsPerInch) {
  return GreyParameters(static_cast<int>(kCardWidthInches * dotsPerInch + 0.5),
                        static_cast<int>(kCardHeightInches * dotsPerInch + 0.5));
}

}  // namespace velmora_sane
